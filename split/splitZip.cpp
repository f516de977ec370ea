/*
 * Finds the GPX members of a zip and splits them one after another, streaming them from the
 * archive. The directory is read once, inside a first splitOne() step; the resulting list then
 * drives one further step per member, with a request built from the zip's path and pointed at that
 * member.
 */
#include "engine/PieceName.h"
#include "runtime/Exceptions.h"
#include "runtime/Language.h"
#include "runtime/Text.h"
#include "runtime/Zip.h"
#include "window/Unit1.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

bool isGpx(const ZipMember& member) {
    // A folder entry such as "x.gpx/" has an empty baseName(), so it does not pass.
    return UpperCase(ExtractFileExt(member.baseName())) == ".GPX";
}

} // namespace

std::vector<ZipMember> GpxMembers(const std::string& path) {
    std::vector<ZipMember> members = ReadZipDirectory(path);
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [](const ZipMember& m) { return !isGpx(m); }),
                  members.end());
    if (members.empty()) {
        throw Exception(Format(_("V zipu %s není žádný soubor GPX"), {PathToText(path)}));
    }
    return members;
}

bool NamedZip(const std::string& path) {
    return UpperCase(ExtractFileExt(path)) == ".ZIP";
}

bool IsZip(const std::string& path) {
    // The name decides first: a file named .zip counts as one whatever it holds, and
    // ReadZipDirectory() raises later if it is not.
    return NamedZip(path) || LooksLikeZip(path);
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.size() - ExtractFileName(path).size());
}

void TForm1::noteZipByContent(const std::string& path) {
    if (!NamedZip(path)) {
        Memo1.Add(Format(_("Soubor %s je zip, i když se tak nejmenuje: čte se jako zip"),
                         {PathToText(path)}));
    }
}

void TForm1::splitZip(const std::string& path) {
    // Declared outside the lambda that fills it, since the loop below needs it; left empty, the
    // loop does nothing.
    std::vector<ZipMember> members;
    splitOne(PathToText(path), [&] {
        noteZipByContent(path);
        members = GpxMembers(path);
        Memo1.Add(Format(_("Zip : %s, souborů GPX : %s"),
                         {PathToText(path), std::to_string(members.size())}));
        Memo1.Add("");
        // Counted by its members.
        --inputsSplit_;
    });
    const std::string folder = FolderOf(path);
    // Shared by the whole loop, so naming a member can take the earlier ones into account.
    std::set<std::string> taken;
    for (const ZipMember& member : members) {
        SplitRequest request = splitRequest(path);
        request.source = std::make_shared<ZipMemberSource>(path, member);
        request.memberName = member.name;
        request.pieceBase = JoinPath(folder, memberPieceName(member.name, taken));
        splitOne(PathToText(path) + " » " + member.name, [&] { delicka(request); });
    }
}
