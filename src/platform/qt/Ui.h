#pragma once
// The Ui seam: everything that asks a person something or shows them a
// message. The program installs QtUi; tests install ScriptedUi, which records
// each question and gives the next scripted answer, so no test ever opens a
// modal dialog.

#include "platform/qt/FileDialog.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

class QMessageBox;
class QPrintDialog;
class QPrinter;
class QWidget;

namespace platform {

// What the print dialog offers. The page limits apply when maxPage is not 0.
struct PrintDialogPlan {
    bool printToFile = true;  // a PDF file among the printers
    bool selection = false;   // "selection" as a range
    bool pageRange = true;    // a page range
    int minPage = 0, maxPage = 0;
    bool pageSetup = false;   // the page set-up (paper, orientation) instead

    bool operator==(const PrintDialogPlan&) const = default;
};

// Message-box styles and answers with the classic numeric values, so that a
// style such as 308 (Yes/No, exclamation, second button default) reads as
// written.
namespace MsgStyle {
constexpr int OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton2 = 256, DefaultButton3 = 512;
} // namespace MsgStyle
namespace MsgResult {
constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
} // namespace MsgResult

class Ui {
public:
    virtual ~Ui() = default;
    // Returns one of MsgResult.
    virtual int MsgBox(const QString& text, int style, const QString& title) = 0;
    // The entered text, or an empty text when cancelled (as Basic's InputBox).
    virtual QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // File dialogs: the chosen path, empty when cancelled.
    virtual QString OpenFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString SaveFileName(const QString& title, const QString& path, const QString& filter) = 0;
    // The open or save dialog of a plan (FileDialog.h), over owner (may be
    // null): the chosen path, empty when cancelled. The default falls back to
    // OpenFileName/SaveFileName, for answerers that need nothing finer.
    virtual QString FileDialog(const FileDialogPlan& plan, QWidget* owner);
    virtual QString FolderName(const QString& title, const QString& folder) = 0;
    // Print dialog (or page set-up) of the plan on the given printer, over
    // owner (may be null); true when the user chose to print. The dialog
    // writes the choices into the printer.
    virtual bool PrintDialog(QPrinter& printer, QWidget* owner, const PrintDialogPlan& plan) = 0;
    // Opens a link in the desktop's handler; true when it was handed over.
    virtual bool OpenUrl(const QString& url) = 0;
    virtual void Beep() = 0;
    // A message that asks nothing and holds nothing: shown over owner and
    // left open for the person while the program goes on (a PC nobody
    // watches must not stand still for it). A notice of the same name
    // replaces it; CloseNotice takes it away once what it says is no longer
    // true. The default shows a real box (OpenNoticeBox).
    virtual void ShowNotice(const QString& name, const QString& text, int style, const QString& title, QWidget* owner);
    virtual void CloseNotice(const QString& name, QWidget* owner);
};

// The non-modal box of a notice: plain text, an OK button, deleted once
// closed, a child of owner named `name`; an open box of that name over
// owner is closed first.
QMessageBox* OpenNoticeBox(const QString& name, const QString& text, int style, const QString& title,
                           QWidget* owner);
// Closes the open box of that name over owner, if any.
void CloseNoticeBox(const QString& name, QWidget* owner);

// The process-wide Ui (QtUi unless a test installed another).
Ui& ui();
// Installs a Ui (not owned); nullptr restores the default QtUi.
void SetUi(Ui* replacement);
// The window that owns the modal boxes and dialogs opened without an owner
// of their own (the main window; not owned, forgotten when it is deleted),
// whatever window is active when they open. Unset: the active window, or
// the window under the active box or dialog.
void SetBoxOwner(QWidget* owner);

// Sets Qt's print dialog up from a plan (a current-page range is never
// offered). Where CUPS can pick the pages itself, Qt's dialog offers a page
// range even when the plan has none; CUPS then prints those pages.
void ConfigurePrintDialog(QPrintDialog& dialog, const PrintDialogPlan& plan);

// Real dialogs. Message boxes show plain text only.
class QtUi final : public Ui {
public:
    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString OpenFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& title, const QString& path, const QString& filter) override;
    QString FileDialog(const FileDialogPlan& plan, QWidget* owner) override;
    QString FolderName(const QString& title, const QString& folder) override;
    bool PrintDialog(QPrinter& printer, QWidget* owner, const PrintDialogPlan& plan) override;
    bool OpenUrl(const QString& url) override;
    void Beep() override;
};

// Scripted answers for tests. Each call records a Question; answers are taken
// from the front of the queue. A call with no answer left fails the test that
// made it (through the unanswered counter) and gives the cancel-like answer.
class ScriptedUi final : public Ui {
public:
    enum class Kind { MsgBox, InputBox, OpenFile, SaveFile, Folder, Print, OpenUrl, Beep, Notice };
    struct Question {
        Kind kind;
        QString text;   // message text, prompt, or the URL
        QString title;
        int style = 0;
        QString defaultText;  // default input, folder or path; a notice's name
    };
    using Answer = std::variant<int, QString, bool>;

    void AnswerMsg(int msgResult) { answers_.emplace_back(msgResult); }
    void AnswerText(const QString& text) { answers_.emplace_back(text); }
    void AnswerBool(bool value) { answers_.emplace_back(value); }

    // What the person chooses in the print dialog when it is accepted (the
    // printer, a PDF file, the orientation); run on the dialog's printer.
    std::function<void(QPrinter&)> PrinterChoice;
    // Whether the desktop takes the links handed to OpenUrl (false: no mail
    // program or web browser is set up).
    bool desktopOpensLinks = true;

    const std::vector<Question>& Questions() const { return questions_; }
    // The plans of the FileDialog calls, in order (each also recorded as an
    // OpenFile or SaveFile question: text = the name filters joined by ";;",
    // defaultText = folder + file name).
    const std::vector<FileDialogPlan>& FileDialogPlans() const { return plans_; }
    // The plans of the PrintDialog calls, in order.
    const std::vector<PrintDialogPlan>& PrintDialogPlans() const { return printPlans_; }
    int Unanswered() const { return unanswered_; }
    // The text of the notice of that name while it is open. A notice takes
    // no answer: it stays open, as for a person away from the PC, until the
    // program closes or replaces it, or the test dismisses it.
    std::optional<QString> OpenNotice(const QString& name) const;
    void DismissNotice(const QString& name) { openNotices_.erase(name); }
    int Beeps() const { return beeps_; }
    std::size_t PendingAnswers() const { return answers_.size(); }

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString OpenFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& title, const QString& path, const QString& filter) override;
    QString FileDialog(const FileDialogPlan& plan, QWidget* owner) override;
    QString FolderName(const QString& title, const QString& folder) override;
    bool PrintDialog(QPrinter& printer, QWidget* owner, const PrintDialogPlan& plan) override;
    bool OpenUrl(const QString& url) override;
    void Beep() override;
    void ShowNotice(const QString& name, const QString& text, int style, const QString& title, QWidget* owner) override;
    void CloseNotice(const QString& name, QWidget* owner) override;

private:
    std::optional<Answer> Next();
    QString NextText(Kind kind, const QString& text, const QString& title, const QString& dflt);
    std::deque<Answer> answers_;
    std::vector<Question> questions_;
    std::vector<FileDialogPlan> plans_;
    std::vector<PrintDialogPlan> printPlans_;
    std::map<QString, QString> openNotices_;  // name: text
    int unanswered_ = 0;
    int beeps_ = 0;
};

} // namespace platform
