#include "runtime/Files.h"
#include "runtime/Text.h"
#include "runtime/Zip.h"
#include "window/Unit1.h"

#include <memory>

namespace {

std::string stem(const std::string& name) {
    return name.substr(0, name.size() - ExtractFileExt(name).size());
}

} // namespace

// All inputs (a zip: its GPX files) read as one into one set of pieces, named
// after the join name, or else after the first input given (a zip: its first
// GPX file), beside it or in the output folder.
void TForm1::joinInputs(const std::vector<std::string>& paths) {
    const RunOptions options = Combine(Options, Stored);
    std::vector<JoinInput> inputs;
    std::string name = options.joinName;
    for (const std::string& path : paths) {
        if (!IsZip(path)) {
            inputs.push_back({path, "", std::make_shared<FileSource>(path)});
            continue;
        }
        noteZipByContent(path);
        for (const ZipMember& member : GpxMembers(path)) {
            inputs.push_back({path, member.name, std::make_shared<ZipMemberSource>(path, member)});
        }
    }
    if (name.empty()) {
        name = stem(inputs.front().memberName.empty()
                        ? ExtractFileName(paths.front())
                        : ZipMember{inputs.front().memberName}.baseName());
    } else if (UpperCase(ExtractFileExt(name)) == ".GPX") {
        name = stem(name);
    }
    SplitRequest request = splitRequest(paths.front());
    request.join = std::make_shared<JoinedSource>(std::move(inputs), options.skipDuplicates);
    request.skipDuplicates = options.skipDuplicates;
    request.pieceBase = JoinPath(FolderOf(paths.front()), name + ".gpx");
    delicka(request);
}
