/*
 * Shows the options dialog and keeps the options in an INI file in the user's configuration
 * folder. OptionTexts carries the values both ways: the dialog fills its fields from one and
 * builds a new one on OK, and loading and saving map the same members to keys in the file. The
 * dialog itself stores nothing; its caller gets the result and decides. Paths are bytes in
 * OptionTexts but text in Qt, so the output folder is converted differently from the other texts
 * everywhere.
 */
#include "controls/qt/Options.h"

#include "runtime/Language.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// Paths are the system's bytes.
QString fromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The inverse of fromPath: uses the file name encoding of the system, which need not be UTF-8.
std::string toPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString settingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Dortel GPX/dortelgpx.conf";
}

// The names under which the texts are stored; renaming one makes a value saved earlier read as
// missing. Entry i belongs to entry i of fields, so both arrays must keep the same order and
// length, and outputKey must follow "output" if it moves.
constexpr const char* keys[] = {"count",  "trackPoints", "routePoints",
                                "output", "timeZone",    "trackGap"};
std::string OptionTexts::*const fields[] = {&OptionTexts::count,       &OptionTexts::trackPoints,
                                            &OptionTexts::routePoints, &OptionTexts::output,
                                            &OptionTexts::timeZone,    &OptionTexts::trackGap};
// The one of them that is a path.
constexpr size_t outputKey = 3;
// The check boxes, stored as "1" or "0".
constexpr const char* fixKey = "fix";
// This name and the two below serve both as the key in the file and as the check box's object
// name.
constexpr const char* joinKey = "join";
constexpr const char* skipDuplicatesKey = "skipDuplicates";
constexpr const char* trackDaysKey = "trackDays";

// The dialog's fields are raw pointers because Qt owns the widgets: adding them to the layout
// makes them children of the dialog, which deletes them.
class OptionsDialog : public QDialog {
public:
    OptionsDialog(QWidget* parent, const OptionTexts& values,
                  const std::function<std::string(const OptionTexts&)>& check)
        : QDialog(parent), check_(check) {
        setWindowTitle(_("Možnosti"));
        auto* form = new QFormLayout(this);
        count_ = limitField(form, _("Nejvýše &položek v souboru:"), values.count, "count");
        trackPoints_ =
            limitField(form, _("Nejvýše bodů ve &stopě:"), values.trackPoints, "trackPoints");
        routePoints_ =
            limitField(form, _("Nejvýše bodů v &trase:"), values.routePoints, "routePoints");
        output_ = new QLineEdit(fromPath(values.output));
        output_->setObjectName("output");
        output_->setPlaceholderText(_("vedle vstupního souboru"));
        output_->setMinimumWidth(260);
        auto* browse = new QPushButton(_("P&rocházet…"));
        // Push buttons in a dialog are auto-default, so without this Enter in a field could open
        // the folder chooser instead of confirming.
        browse->setAutoDefault(false);
        connect(browse, &QPushButton::clicked, this, [this] { chooseFolder(); });
        auto* row = new QHBoxLayout;
        row->addWidget(output_);
        row->addWidget(browse);
        auto* label = new QLabel(_("&Výstupní složka:"));
        // The row's field is a layout, for which addRow sets no buddy; without this the label's
        // shortcut key would not reach the edit field.
        label->setBuddy(output_);
        form->addRow(label, row);
        fix_ = new QCheckBox(_("&Opravit chybné znaky, pro které přístroj soubor odmítne"));
        fix_->setObjectName("fix");
        fix_->setToolTip(_("řídicí znak na mezeru, samotné & na &amp;, bajt mimo UTF-8 na U+FFFD"));
        fix_->setChecked(values.fix);
        form->addRow(fix_);
        join_ = checkBox(form, _("Spo&jit soubory do jedné sady kusů"), values.join, joinKey);
        skipDuplicates_ = checkBox(form, _("Vynechat &duplicitní body"), values.skipDuplicates,
                                   skipDuplicatesKey);
        trackDays_ = checkBox(form, _("Rozdělit stopy po d&nech"), values.trackDays, trackDaysKey);
        // The time fields below in a form of their own: their labels are
        // longer than the limits', whose fields keep their places.
        auto* tracks = new QFormLayout;
        tracks->setContentsMargins(0, 0, 0, 0);
        timeZone_ = lineField(tracks, _("Časové pás&mo dnů:"), values.timeZone, "timeZone",
                              _("místní čas"));
        trackGap_ = new QLineEdit(fromUtf8(values.trackGap));
        trackGap_->setObjectName("trackGap");
        trackGap_->setPlaceholderText(_("bez omezení"));
        auto* gapRow = new QHBoxLayout;
        gapRow->addWidget(trackGap_);
        gapRow->addWidget(new QLabel(_("min")));
        auto* gapLabel = new QLabel(_("Rozdělit stopy při přestávce de&lší než"));
        gapLabel->setBuddy(trackGap_);
        tracks->addRow(gapLabel, gapRow);
        form->addRow(tracks);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Ok)->setText("OK");
        buttons->button(QDialogButtonBox::Cancel)->setText(_("Storno"));
        // OK goes to confirm() and not straight to accept(), so that refused values leave the
        // dialog open.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { confirm(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
    }

    // Stays empty unless confirm() accepts the values, so every way of cancelling gives nothing.
    std::optional<OptionTexts> result;

private:
    static QLineEdit* limitField(QFormLayout* form, const char* label, const std::string& value,
                                 const char* name) {
        return lineField(form, label, value, name, _("bez omezení"));
    }

    // A field with its label before it and `empty` shown while it is empty.
    static QLineEdit* lineField(QFormLayout* form, const char* label, const std::string& value,
                                const char* name, const char* empty) {
        auto* field = new QLineEdit(fromUtf8(value));
        field->setObjectName(name);
        field->setPlaceholderText(empty);
        form->addRow(label, field);
        return field;
    }

    static QCheckBox* checkBox(QFormLayout* form, const char* text, bool checked,
                               const char* name) {
        auto* box = new QCheckBox(text);
        box->setObjectName(name);
        box->setChecked(checked);
        form->addRow(box);
        return box;
    }

    // The values are listed in the order OptionTexts declares its members: four texts, four flags,
    // two texts. A member added there needs its place here too. The texts are trimmed, so a field
    // of blanks counts as empty, but the folder is taken as typed because spaces can belong to a
    // path.
    OptionTexts typed() const {
        return {toUtf8(count_->text().trimmed()),
                toUtf8(trackPoints_->text().trimmed()),
                toUtf8(routePoints_->text().trimmed()),
                toPath(output_->text()),
                fix_->isChecked(),
                join_->isChecked(),
                skipDuplicates_->isChecked(),
                trackDays_->isChecked(),
                toUtf8(timeZone_->text().trimmed()),
                toUtf8(trackGap_->text().trimmed())};
    }

    void confirm() {
        const OptionTexts values = typed();
        // An empty text from check_ means the values are good. Otherwise the text is shown over
        // the dialog and the return leaves all fields as typed, ready to be corrected.
        if (const std::string wrong = check_(values); !wrong.empty()) {
            QMessageBox box(QMessageBox::Critical, _("Možnosti"), fromUtf8(wrong), QMessageBox::Ok,
                            this);
            box.exec();
            return;
        }
        result = values;
        accept();
    }

    // The system's folder chooser; like the file dialog, it keeps no history
    // in the user's settings.
    void chooseFolder() {
        // QSettings keeps user settings in this temporary folder from here on, so it must exist
        // while the chooser runs; its destructor removes it. The options file is not affected, as
        // it is opened by its full path in IniFormat.
        QTemporaryDir history;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, history.path());
        const QString chosen = QFileDialog::getExistingDirectory(
            this, _("Výstupní složka"), output_->text(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        // A cancelled chooser returns an empty text, and the folder already typed stays.
        if (!chosen.isEmpty()) {
            output_->setText(QDir::toNativeSeparators(chosen));
        }
    }

    std::function<std::string(const OptionTexts&)> check_;
    QLineEdit* count_;
    QLineEdit* trackPoints_;
    QLineEdit* routePoints_;
    QLineEdit* output_;
    QCheckBox* fix_;
    QCheckBox* join_;
    QCheckBox* skipDuplicates_;
    QCheckBox* trackDays_;
    QLineEdit* timeZone_;
    QLineEdit* trackGap_;
};

} // namespace

std::optional<OptionTexts>
editOptionsDialog(QWidget* parent, const OptionTexts& values,
                  const std::function<std::string(const OptionTexts&)>& check) {
    OptionsDialog dialog(parent, values, check);
    // Blocks until the dialog closes. The return code is not needed, since result tells whether
    // the values were confirmed.
    dialog.exec();
    return dialog.result;
}

std::optional<OptionTexts> loadStoredOptions() {
    const QString file = settingsFile();
    // Tells options never stored from options stored empty: the first gives nothing, the second an
    // OptionTexts with empty texts.
    if (!QFileInfo::exists(file)) {
        return std::nullopt;
    }
    QSettings settings(file, QSettings::IniFormat);
    OptionTexts values;
    for (size_t i = 0; i < std::size(keys); ++i) {
        // QSettings reads an unquoted comma as a list separator, so a hand-written count=1,5
        // arrives as a list. It becomes "?" rather than an empty text, which would read as no
        // limit.
        const QVariant value = settings.value(keys[i]);
        // A list or other value edited in by hand makes no sense here; a
        // missing one (stored by a version without it) is empty.
        const std::string text =
            !settings.contains(keys[i]) ? ""
            : value.canConvert<QString>() && value.typeId() != QMetaType::QStringList
                ? toUtf8(value.toString())
                : "?";
        // The file holds the folder as text, so it is turned back into the system's bytes; the
        // other values stay UTF-8.
        values.*fields[i] = i == outputKey ? toPath(fromUtf8(text)) : text;
    }
    // As on Windows: "1" is on; anything else, or nothing, off.
    values.fix = settings.value(fixKey).toString() == "1";
    values.join = settings.value(joinKey).toString() == "1";
    values.skipDuplicates = settings.value(skipDuplicatesKey).toString() == "1";
    values.trackDays = settings.value(trackDaysKey).toString() == "1";
    return values;
}

std::string saveStoredOptions(const OptionTexts& values) {
    const QString file = settingsFile();
    const QString folder = QFileInfo(file).absolutePath();
    // mkpath also succeeds when the folder is already there, so only a real failure ends here,
    // with a message of its own.
    if (!QDir().mkpath(folder)) {
        return Format(_("nelze vytvořit složku „%s“"), {toUtf8(folder)});
    }
    QSettings settings(file, QSettings::IniFormat);
    for (size_t i = 0; i < std::size(keys); ++i) {
        // Empty texts are written too; skipping them would leave an old limit in the file after
        // the user cleared it.
        const std::string& text = values.*fields[i];
        settings.setValue(keys[i], i == outputKey ? fromPath(text) : fromUtf8(text));
    }
    // Stored as texts because loading compares with "1"; a plain bool would be written as true and
    // read back as off.
    settings.setValue(fixKey, values.fix ? "1" : "0");
    settings.setValue(joinKey, values.join ? "1" : "0");
    settings.setValue(skipDuplicatesKey, values.skipDuplicates ? "1" : "0");
    settings.setValue(trackDaysKey, values.trackDays ? "1" : "0");
    // QSettings delays its writing, so the status below shows a failed write only after this call.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        return Format(_("nelze zapsat do „%s“"), {toUtf8(file)});
    }
    return "";
}
