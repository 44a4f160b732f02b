#pragma once
// The About box: the program's name and version, the language table's
// data, the USB driver and the operating system, with links to the support
// mail (which carries those facts), the homepage, the translator's contact
// and the thanks.
//
// The driver facts are read off the window thread (they need the USB bus)
// and shown when they arrive; a link the desktop cannot open is shown with
// the offer to copy its address.

#include <QDialog>
#include <string>

#include "platform/Dates.h"
#include "shell/AboutTexts.h"

class QLabel;

namespace shell {

class StringLists;

// What the About box shows besides the string tables.
struct AboutFacts {
    QString menuCaption;      // the Help menu's About item
    QString mainTitle;        // the program's title
    std::string appSection;   // the settings section name
    std::string progVersion;
    std::string systemLong, systemShort;
    int year = 2024;          // of the maker's notice
    vb::RegionalFormat region = vb::RegionalFormat::English();
};

class frmAbout final : public QDialog {
public:
    frmAbout(const AboutFacts& facts, const StringLists& texts, QWidget* owner);

    // The link each clickable label opens ("" when it has none).
    QString LinkOf(const QLabel* label) const;
    // Whether the driver facts have arrived.
    bool DriverKnown() const { return mail_.driver.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* AddLabel(const char* name, const QString& text);
    QLabel* AddLink(const char* name, const QString& text, const QString& link);
    void OpenLink(const QString& link);
    void OfferToCopy(const QString& link);
    void ShowDriver(const DriverFacts& driver);
    QString MailLink() const;

    std::vector<std::pair<QLabel*, QString>> links_;
    SupportMailFacts mail_;
    vb::RegionalFormat region_;
    const StringLists& texts_;  // the program's, which outlive the box
    std::string noteTitle_;
    QLabel* lbMail_ = nullptr;
    QLabel* lbDriver_ = nullptr;
};

// The About box of the main window, shown modally.
void ShowAbout(const AboutFacts& facts, const StringLists& texts, QWidget* owner);

// What the desktop could not open (no web browser, mail program or file
// manager set up): the question whether to copy it; a yes puts toCopy on
// the clipboard.
void OfferToCopy(const QString& question, const QString& toCopy, const QString& title);

} // namespace shell
