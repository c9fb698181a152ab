// tessera-map merge: a three-way merge of map files, record by record, and
// git's merge driver for them.

#include "tools/Commands.h"
#include "interchange/MapMerge.h"
#include "interchange/MergeReport.h"

#include <array>
#include <cstdio>
#include <thread>
#include <vector>

namespace tools {

namespace {

struct TInputMap {
    std::string file;
    std::string name; // as messages name it
    TMapLists doc;
    int32_t routeFormat = 1;
    std::string trouble; // why it is not merged
};

// Loads a map whole; a damaged one is refused, since merging what could be
// read would drop the rest without a word.
void LoadWhole(TInputMap& in)
{
    TQuietEvents events;
    const TLoadResult r = LoadMap(in.file, in.doc, in.routeFormat, events);
    if (r == TLoadResult::UnexpectedEOF)
        in.trouble = in.name + ": damaged (\"" + events.last + "\"; see tessera-map check): not merged";
    else if (r != TLoadResult::Loaded)
        in.trouble = in.name + ": " + ReadFailure(in.file);
}

// The three maps, two of them on threads of their own: loading is most of
// a merge's time, and each load waits on its own memory.
bool LoadAll(TInputMap (&in)[3])
{
    std::vector<std::thread> threads;
    if (std::thread::hardware_concurrency() > 1)
        for (int i = 1; i < 3; ++i)
            threads.emplace_back(LoadWhole, std::ref(in[i]));
    LoadWhole(in[0]);
    for (std::thread& t : threads)
        t.join();
    if (threads.empty())
        for (int i = 1; i < 3; ++i)
            LoadWhole(in[i]);
    bool ok = true;
    for (const TInputMap& m : in)
        if (!m.trouble.empty()) {
            Complain(m.trouble);
            ok = false;
        }
    return ok;
}

bool WriteText(const std::string& file, const std::string& text)
{
    TOutput out(file);
    if (!out.get())
        return false;
    if (std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() || !out.Close()) {
        Complain(file + ": write failed");
        return false;
    }
    return true;
}

} // namespace

void AddMerge(CLI::App& app, int& status)
{
    CLI::App* cmd = app.add_subcommand("merge", "Merge two maps changed from a common base, record by record");
    struct Options {
        std::string base, ours, theirs, out, report, path;
        bool theirsWins = false, both = false, json = false;
    };
    auto o = std::make_shared<Options>();
    cmd->add_option("BASE", o->base, "Map file both sides started from")->required();
    cmd->add_option("OURS", o->ours, "Our map file")->required();
    cmd->add_option("THEIRS", o->theirs, "Their map file")->required();
    cmd->add_option("-o,--output", o->out, "Merged map file to write (may be OURS)")->required();
    auto* theirs = cmd->add_flag("--theirs", o->theirsWins, "Resolve each conflict to their version (default: ours)");
    cmd->add_flag("--union", o->both, "Keep both versions of a conflicting record, ours first")->excludes(theirs);
    cmd->add_option("--report", o->report, "Also write the report to this file (- for standard output)");
    cmd->add_flag("--json", o->json, "Write the report as JSON");
    cmd->add_option("--path", o->path,
                    "The map's path as git's merge driver gets it (%P): names the map in the report, and a "
                    "conflicted merge also writes the report beside it as PATH.merge-report.txt");
    cmd->footer("Records are matched by content within each section; a record changed on one side takes that "
                "change, changes to different fields of one record are both taken, and keysites are renumbered "
                "when templates are added or deleted. The same field changed to different values, a record "
                "deleted on one side and changed on the other, a keysite naming a template the other side "
                "deleted (the template stays) and route objects changed while the other side saved as TAVA are "
                "conflicts: each is resolved as asked, so the merged map is always valid, and the report on "
                "standard error names the record in each version, the field and its three values.\n"
                "Exit status: 0 merged cleanly, 1 conflicts (resolved, the merged map and the report written), "
                "2 trouble: an input missing, unreadable or damaged (see tessera-map check), or a failed write; "
                "then the output is left as it was.\n"
                "As git's merge driver (see " TESSERA_DOC_DIR "/git.md): '*.BIN merge=tessera' in .gitattributes "
                "and git config merge.tessera.driver 'tessera-map merge %O %A %B -o %A --path %P'.");
    cmd->callback([o, &status] {
        status = 2;
        TInputMap in[3];
        in[0].file = o->base, in[1].file = o->ours, in[2].file = o->theirs;
        // git hands the driver temporary files: the map's path says more
        const char* roles[] = {"base", "ours", "theirs"};
        for (int i = 0; i < 3; ++i)
            in[i].name = o->path.empty() ? in[i].file : o->path + " (" + roles[i] + ")";
        if (!LoadAll(in)) // names every input in trouble
            return;
        const TMergeResolution how = o->both ? TMergeResolution::Union
            : o->theirsWins                  ? TMergeResolution::Theirs
                                             : TMergeResolution::Ours;
        const TMergeResult r = MergeMapsTakingOurs({in[0].doc, in[0].routeFormat}, in[1].doc, in[1].routeFormat,
                                                   {in[2].doc, in[2].routeFormat}, how);
        const std::string name = o->path.empty() ? o->out : o->path;
        const std::string text = MergeReportText(r, how, name);
        const std::string report = o->json ? MergeReportJson(r, how, name) : text;
        // The three inputs are done with: another core frees them while the
        // merged map is written.
        std::jthread release([inputs = std::array {std::move(in[0].doc), std::move(in[1].doc),
                                                   std::move(in[2].doc)}]() mutable {
            for (TMapLists& d : inputs)
                d = {};
        });
        // The reports first: when one cannot be written, the map stays as it
        // was; when the map cannot be, no report tells of a merge not written.
        std::vector<std::string> written;
        const auto writeReport = [&](const std::string& file, const std::string& content) {
            if (!WriteText(file, content))
                return false;
            if (file != "-")
                written.push_back(file);
            return true;
        };
        const auto dropReports = [&] {
            for (const std::string& f : written)
                std::remove(f.c_str());
        };
        const std::string beside = o->path + ".merge-report.txt";
        if ((!o->report.empty() && !writeReport(o->report, report))
            || (!r.Clean() && !o->path.empty() && !writeReport(beside, text))) {
            dropReports();
            return;
        }
        TQuietEvents events;
        if (!SaveMap(o->out, r.doc, r.routeFormat, events)) {
            Complain(o->out + ": " + events.last);
            dropReports();
            return;
        }
        if (o->json || !r.Clean()) {
            std::fputs(report.c_str(), stderr);
            if (!r.Clean() && !o->path.empty())
                Complain("the report is also in " + beside);
        }
        status = r.Clean() ? 0 : 1;
    });
}

} // namespace tools
