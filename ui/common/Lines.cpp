/*
 * Turns map records into single text lines, padding the position to two characters so that short
 * lists line up. RunLines builds on ObjectLine by walking one template's slice of the shared
 * object list.
 */
#include "ui/common/Lines.h"

#include "platform/TextFormat.h"

using platform::Format;

// Floats are widened exactly to double before formatting.
std::string ObjectLine(int32_t position, const T3DObject& o)
{
    return Format("#%2d  X=%.0f Z=%.0f H=%3.0f Nm=%s",
                  {position, double(o.X), double(o.Z), double(o.Heading), std::string_view(o.Name.c_str())});
}

std::string KeysiteLine(int32_t position, const TKeysitePlacement& k)
{
    return Format("#%2d  Template #%3d X=%.3f Z=%.3f", {position, k.Template, double(k.X), double(k.Z)});
}

std::string AirbaseLine(int32_t position, const TAirbasePlacement& a)
{
    return Format("#%2d  X=%.3f Z=%.3f Name=%s",
                  {position, double(a.X), double(a.Z), std::string_view(a.ObjectName.c_str())});
}

std::string SamLine(int32_t position, const TSamPlacement& s)
{
    return Format("#%2d  X=%.3f Z=%.3f", {position, double(s.X), double(s.Z)});
}

std::vector<std::string> RunLines(const TMapLists& lists, const TPopTemplate& t)
{
    std::vector<std::string> lines;
    // The end is computed in 64 bits so that FirstObject plus ObjectCount cannot overflow. The run
    // must lie inside list3DObjects. FirstObject 10 with ObjectCount 3 reads objects 10 to 12 and
    // numbers them #0 to #2.
    for (int64_t k = t.FirstObject; k < int64_t(t.FirstObject) + t.ObjectCount; ++k)
        lines.push_back(ObjectLine(int32_t(k - t.FirstObject), lists.list3DObjects[size_t(k)]));
    return lines;
}
