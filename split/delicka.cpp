#include "engine/SplitEngine.h"
#include "runtime/Files.h"
#include "runtime/Language.h"
#include "split/FormReport.h"
#include "window/Unit1.h"

// delicka ("divider"): splits the file at path into pieces of the size in
// Edit1 and the counts of the options, those of the command line over the
// stored ones (tracks and routes cut into parts by theirs), into the folder of
// the options (beside the input when none), mending what a receiver drops a
// file for where they ask for it, reporting in the log, on both progress bars and in the status
// line.
void TForm1::delicka(const std::string& path) {
    delicka(splitRequest(path));
}

void TForm1::delicka(const SplitRequest& given) {
    ProgressBar1.setMin(0);
    ProgressBar2.setMin(0);
    FormReport report(*this);
    SplitRequest request = given;
    if (Combine(Options, Stored).skipDuplicates) {
        leaveDuplicatesOut(request);
    }
    splitFile(request, report);
}

SplitRequest TForm1::splitRequest(const std::string& path) {
    const RunOptions options = Combine(Options, Stored);
    SplitRequest request{path, Edit1.Text(), Now, options.output};
    request.outputFolderNote = options.outputStored ? _("(z uložených možností)") : "";
    request.elementLimit = options.count;
    request.trackPointLimit = options.trackPoints;
    request.routePointLimit = options.routePoints;
    request.trackTimes = {options.trackDays, options.timeZone, options.trackGap};
    request.mend = options.fix;
    return request;
}
