/*
 * Writes a saved view as a header line naming the variant, then one line per record with its label
 * and name=value pairs. Dump builds the lines, and its callback decides whether the buffer is
 * written out in pieces or kept whole.
 */
#include "tools/TextForm.h"

namespace tools {

namespace {
// Appends the dump to buf, handing it to flush(buf, last) after each line.
template <class Flush>
void Dump(const TSavedView& v, std::string& buf, Flush&& flush)
{
    buf += "tessera-map text 1 variant=";
    buf += v.Miro() ? "miro\n" : "tava\n";
    for (TSection s : kSections)
        for (size_t i = 0, n = v.Size(s); i < n; ++i) {
            v.AppendLabel(buf, s, i);
            v.ForEachField(s, i, [&](const TField& f) {
                buf += ' ';
                buf += f.name;
                buf += '=';
                AppendValue(buf, f);
            });
            buf += '\n';
            flush(buf, false);
        }
    // Sends what is below the threshold; for a map without records that is the header line alone.
    flush(buf, true);
}
} // namespace

bool WriteText(const TSavedView& v, std::FILE* out)
{
    std::string buf;
    bool ok = true;
    Dump(v, buf, [&](std::string& b, bool last) {
        if (b.size() >= (1 << 16) || last) {
            ok = ok && std::fwrite(b.data(), 1, b.size(), out) == b.size();
            b.clear();
        }
    });
    return ok && std::fflush(out) == 0;
}

std::string TextDump(const TSavedView& v)
{
    std::string all;
    Dump(v, all, [](std::string&, bool) {});
    return all;
}

} // namespace tools
