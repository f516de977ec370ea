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
    return UpperCase(ExtractFileExt(member.baseName())) == ".GPX";
}

// The name of the folder a member stands in ("" for none, "." or "..").
std::string folderName(const ZipMember& member) {
    std::string folder = member.name.substr(0, member.name.size() - member.baseName().size());
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) {
        folder.pop_back();
    }
    folder = folder.substr(folder.find_last_of("/\\:") + 1);
    return folder == "." || folder == ".." ? std::string() : folder;
}

// The name a member's pieces are named after: its own without its folders,
// or, where an earlier member had that name, with its folder's name before
// it ("other-15670269.gpx"), or else a number.
std::string uniqueName(const ZipMember& member, std::set<std::string>& taken) {
    const std::string name = member.baseName();
    if (taken.insert(UpperCase(name)).second) {
        return name;
    }
    const std::string folder = folderName(member);
    std::string candidate = folder.empty() ? std::string() : folder + "-" + name;
    for (int n = 2; candidate.empty() || !taken.insert(UpperCase(candidate)).second; ++n) {
        candidate = std::to_string(n) + "-" + name;
    }
    return candidate;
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

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.size() - ExtractFileName(path).size());
}

void TForm1::splitZip(const std::string& path) {
    std::vector<ZipMember> members;
    splitOne(PathToText(path), [&] {
        members = GpxMembers(path);
        Memo1.Add(Format(_("Zip : %s, souborů GPX : %s"),
                         {PathToText(path), std::to_string(members.size())}));
        Memo1.Add("");
        // Counted by its members.
        --inputsSplit_;
    });
    const std::string folder = FolderOf(path);
    std::set<std::string> taken;
    for (const ZipMember& member : members) {
        SplitRequest request = splitRequest(path);
        request.source = std::make_shared<ZipMemberSource>(path, member);
        request.memberName = member.name;
        request.pieceBase = JoinPath(folder, uniqueName(member, taken));
        splitOne(PathToText(path) + " » " + member.name, [&] { delicka(request); });
    }
}
