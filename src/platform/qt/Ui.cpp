/*
 * Gives the platform::Ui seam its Qt answers and its scripted test answers. QtUi opens real
 * dialogs over DialogParent(), which is the owner set by SetBoxOwner, or else the active window
 * below any dialogs. ScriptedUi records each call as a Question and pops answers from a queue,
 * falling back to a cancel-like value when none is left. Message-box styles are split into an icon
 * part and a button part by IconOf and ButtonsOf, which both classes share. Notices are non-modal
 * boxes that are found again by object name among their owner's direct children.
 */
#include "platform/qt/Ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QSpacerItem>
#include <QUrl>
#include <algorithm>

namespace platform {

namespace {

// A box sized to a short text (a file's name on a line of its own) is
// narrower than its title, which the window manager then elides: the box
// is made wide enough for the title and the title bar's buttons, within
// the screen.
void FitTitle(QMessageBox& box, const QString& title)
{
    // Only a grid layout is widened; any other layout leaves the box as it is.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    constexpr int kTitleBarButtons = 160;
    // For example, a title 300 pixels wide asks for 460 pixels, which is then capped at three
    // quarters of the screen: 1440 on a 1920-pixel screen.
    int wanted = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarButtons;
    if (const QScreen* screen = box.screen())
        wanted = std::min(wanted, screen->availableGeometry().width() * 3 / 4);
    // A spacer across all columns in a new bottom row sets the minimum width without moving the
    // existing items.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
// Null means ui() returns the built-in QtUi.
Ui* installed = nullptr;
// QPointer turns null when the owner is deleted, so a deleted main window falls back to the active
// window.
QPointer<QWidget> boxOwner;

// A box lives as long as its owner. The active window may be a notice or
// another box that the program closes by itself (a notice of a read-out
// that has ended meanwhile), and with it a box still running its own loop
// would go: the main window owns the boxes. With none set, the active
// window stands in, but never a box or dialog.
QWidget* DialogParent()
{
    if (boxOwner)
        return boxOwner;
    QWidget* window = QApplication::activeWindow();
    // Climbs from each dialog to the window of its parent until it reaches a window that is not a
    // dialog, or null.
    while (qobject_cast<QDialog*>(window) != nullptr)
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

QMessageBox::Icon IconOf(int style)
{
    // The bits 16 to 64 pick the icon: style 308 & 0x70 = 48 gives Warning.
    switch (style & 0x70) {
    case MsgStyle::Critical: return QMessageBox::Critical;
    case MsgStyle::Question: return QMessageBox::Question;
    case MsgStyle::Exclamation: return QMessageBox::Warning;
    case MsgStyle::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Buttons in display order with the MsgResult each one returns; with an escape of NoButton, Escape
// does not answer the box.
struct ButtonSet {
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;  // button, result
    QMessageBox::StandardButton escape;
};

ButtonSet ButtonsOf(int style)
{
    using B = QMessageBox;
    // The low four bits pick the buttons: 308 & 0x0F = 4 gives Yes/No.
    switch (style & 0x0F) {
    case MsgStyle::OkCancel: return {{{B::Ok, MsgResult::Ok}, {B::Cancel, MsgResult::Cancel}}, B::Cancel};
    case MsgStyle::AbortRetryIgnore:
        return {{{B::Abort, MsgResult::Abort}, {B::Retry, MsgResult::Retry}, {B::Ignore, MsgResult::Ignore}}, B::NoButton};
    case MsgStyle::YesNoCancel:
        return {{{B::Yes, MsgResult::Yes}, {B::No, MsgResult::No}, {B::Cancel, MsgResult::Cancel}}, B::Cancel};
    case MsgStyle::YesNo: return {{{B::Yes, MsgResult::Yes}, {B::No, MsgResult::No}}, B::NoButton};
    case MsgStyle::RetryCancel: return {{{B::Retry, MsgResult::Retry}, {B::Cancel, MsgResult::Cancel}}, B::Cancel};
    default: return {{{B::Ok, MsgResult::Ok}}, B::Ok};
    }
}
} // namespace

// Ignores owner, and joins folder and fileName with no separator, so plan.folder must end in one.
QString Ui::FileDialog(const FileDialogPlan& plan, QWidget*)
{
    const QString filters = plan.nameFilters.join(QLatin1String(";;"));
    if (plan.mode == FileDialogMode::Save)
        return SaveFileName(plan.title, plan.folder + plan.fileName, filters);
    return OpenFileName(plan.title, plan.folder, filters);
}

void Ui::ShowNotice(const QString& name, const QString& text, int style, const QString& title, QWidget* owner)
{
    OpenNoticeBox(name, text, style, title, owner);
}

void Ui::CloseNotice(const QString& name, QWidget* owner)
{
    CloseNoticeBox(name, owner);
}

QMessageBox* OpenNoticeBox(const QString& name, const QString& text, int style, const QString& title,
                           QWidget* owner)
{
    // Closing first keeps at most one box per name under each owner.
    CloseNoticeBox(name, owner);
    auto* box = new QMessageBox(IconOf(style), title, text, QMessageBox::Ok, owner);
    box->setObjectName(name);
    box->setTextFormat(Qt::PlainText);
    // The box owns itself and is deleted once closed; the returned pointer is valid only until
    // then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    FitTitle(*box, title);
    box->show();
    return box;
}

void CloseNoticeBox(const QString& name, QWidget* owner)
{
    // Without an owner there are no children to search, so a notice opened without an owner cannot
    // be closed by name.
    if (owner == nullptr)
        return;
    // Only direct children are searched, matching the owner that OpenNoticeBox gives the box.
    for (QMessageBox* box : owner->findChildren<QMessageBox*>(name, Qt::FindDirectChildrenOnly)) {
        // Deleted later: the name goes now, so that a new box is the only one.
        box->setObjectName(QString());
        box->close();
    }
}

Ui& ui()
{
    // The default QtUi is built on first use and is used whenever no replacement is installed.
    static QtUi qtUi;
    return installed ? *installed : qtUi;
}

void SetUi(Ui* replacement)
{
    installed = replacement;
}

void SetBoxOwner(QWidget* owner)
{
    boxOwner = owner;
}

int QtUi::MsgBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(IconOf(style), title, text, QMessageBox::NoButton, DialogParent());
    box.setTextFormat(Qt::PlainText);
    FitTitle(box, title);
    const ButtonSet set = ButtonsOf(style);
    for (const auto& [button, result] : set.buttons)
        box.addButton(button);
    // Style 308 has 256 set, so the index is 1 (No). DefaultButton3 on a box with two buttons
    // gives index 2, and then no default is set.
    const int defaultIndex = (style & MsgStyle::DefaultButton3) ? 2 : (style & MsgStyle::DefaultButton2) ? 1 : 0;
    if (defaultIndex < static_cast<int>(set.buttons.size()))
        box.setDefaultButton(set.buttons[static_cast<std::size_t>(defaultIndex)].first);
    if (set.escape != QMessageBox::NoButton)
        box.setEscapeButton(set.escape);
    // Standard buttons make exec() return their own StandardButton value, which is matched against
    // the set.
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& [button, result] : set.buttons)
        if (button == clicked)
            return result;
    // Any other close falls back to the last button's result.
    return set.buttons.back().second;
}

QString QtUi::InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(DialogParent(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    // A cancel can't be told from an empty entry: both give an empty text.
    return ok ? text : QString();
}

QString QtUi::OpenFileName(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(DialogParent(), title, folder, filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QString QtUi::SaveFileName(const QString& title, const QString& path, const QString& filter)
{
    return QFileDialog::getSaveFileName(DialogParent(), title, path, filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QString QtUi::FileDialog(const FileDialogPlan& plan, QWidget* owner)
{
    // An explicit owner takes precedence over the box owner.
    QFileDialog dialog(owner ? owner : DialogParent());
    ConfigureFileDialog(dialog, plan);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty text when nothing was selected.
    return dialog.selectedFiles().value(0);
}

QString QtUi::FolderName(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(DialogParent(), title, folder,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

bool QtUi::PrintDialog(QPrinter& printer, QWidget* owner, const PrintDialogPlan& plan)
{
    QWidget* parent = owner ? owner : DialogParent();
    // The page set-up uses none of the plan's other fields.
    if (plan.pageSetup) {
        QPageSetupDialog setup(&printer, parent);
        return setup.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer, parent);
    ConfigurePrintDialog(dialog, plan);
    return dialog.exec() == QDialog::Accepted;
}

void ConfigurePrintDialog(QPrintDialog& dialog, const PrintDialogPlan& plan)
{
    dialog.setOption(QAbstractPrintDialog::PrintToFile, plan.printToFile);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, plan.selection);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, plan.pageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Limits apply only when maxPage is positive and the range is not reversed.
    if (plan.maxPage > 0 && plan.minPage <= plan.maxPage)
        dialog.setMinMax(plan.minPage, plan.maxPage);
}

bool QtUi::OpenUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

void QtUi::Beep()
{
    QApplication::beep();
}

std::optional<ScriptedUi::Answer> ScriptedUi::Next()
{
    // An empty queue counts as an unanswered question, which tests check through Unanswered().
    if (answers_.empty()) {
        ++unanswered_;
        return std::nullopt;
    }
    std::optional<Answer> a(std::move(answers_.front()));
    answers_.pop_front();
    return a;
}

int ScriptedUi::MsgBox(const QString& text, int style, const QString& title)
{
    // The question is recorded before the answer is taken, so a call left without an answer is
    // still listed.
    questions_.push_back({Kind::MsgBox, text, title, style, {}});
    const auto a = Next();
    // An answer of the wrong type is still used up and gives the fallback.
    if (a && std::holds_alternative<int>(*a))
        return std::get<int>(*a);
    // No answer: the last button, which is the cautious one (No, Cancel, Ok).
    return ButtonsOf(style).buttons.back().second;
}

QString ScriptedUi::NextText(Kind kind, const QString& text, const QString& title, const QString& dflt)
{
    questions_.push_back({kind, text, title, 0, dflt});
    const auto a = Next();
    if (a && std::holds_alternative<QString>(*a))
        return std::get<QString>(*a);
    return QString();
}

QString ScriptedUi::InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return NextText(Kind::InputBox, prompt, title, defaultText);
}

QString ScriptedUi::OpenFileName(const QString& title, const QString& folder, const QString& filter)
{
    // The filter is stored in text and the folder in defaultText, the same layout FileDialog uses.
    return NextText(Kind::OpenFile, filter, title, folder);
}

QString ScriptedUi::SaveFileName(const QString& title, const QString& path, const QString& filter)
{
    return NextText(Kind::SaveFile, filter, title, path);
}

QString ScriptedUi::FileDialog(const FileDialogPlan& plan, QWidget*)
{
    plans_.push_back(plan);
    const Kind kind = plan.mode == FileDialogMode::Save ? Kind::SaveFile : Kind::OpenFile;
    return NextText(kind, plan.nameFilters.join(QLatin1String(";;")), plan.title, plan.folder + plan.fileName);
}

QString ScriptedUi::FolderName(const QString& title, const QString& folder)
{
    return NextText(Kind::Folder, QString(), title, folder);
}

bool ScriptedUi::PrintDialog(QPrinter& printer, QWidget*, const PrintDialogPlan& plan)
{
    printPlans_.push_back(plan);
    questions_.push_back({Kind::Print, {}, {}, 0, {}});
    const auto a = Next();
    // Only a bool true accepts; no answer, or an answer of another type, counts as cancelled.
    const bool accepted = a && std::holds_alternative<bool>(*a) && std::get<bool>(*a);
    // PrinterChoice runs only on acceptance, standing in for the choices a person would make in
    // the dialog.
    if (accepted && PrinterChoice)
        PrinterChoice(printer);
    return accepted;
}

bool ScriptedUi::OpenUrl(const QString& url)
{
    questions_.push_back({Kind::OpenUrl, url, {}, 0, {}});
    // Records the link but takes no answer from the queue.
    return desktopOpensLinks;
}

void ScriptedUi::Beep()
{
    ++beeps_;
}

void ScriptedUi::ShowNotice(const QString& name, const QString& text, int style, const QString& title, QWidget*)
{
    questions_.push_back({Kind::Notice, text, title, style, name});
    // A notice of the same name replaces the stored text.
    openNotices_[name] = text;
}

void ScriptedUi::CloseNotice(const QString& name, QWidget*)
{
    openNotices_.erase(name);
}

std::optional<QString> ScriptedUi::OpenNotice(const QString& name) const
{
    const auto open = openNotices_.find(name);
    if (open == openNotices_.end())
        return std::nullopt;
    return open->second;
}

} // namespace platform
