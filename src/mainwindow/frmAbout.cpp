/*
 * Builds the About box from facts the caller gathered and from the language texts, then keeps it
 * current as USB driver facts come in through GatherDriverFacts's callback. Labels that act as
 * links are underlined, watched by the dialog's event filter and listed in links_ with their
 * targets; a mouse release on one opens its target. The mail link is rebuilt whenever driver facts
 * arrive, since it is made from mail_, which holds them.
 */
#include "mainwindow/frmAbout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/OpenUrl.h"
#include "platform/qt/PlatformResources.h"
#include "platform/qt/Ui.h"
#include "shell/StringTables.h"
#include "mainwindow/DialogText.h"
#include "mainwindow/ModalDialog.h"

namespace shell {

namespace {

// The maker's contact points.
constexpr char kMaker[] = "ZA-Duravuri";
constexpr char kSupportMail[] = "support@za-duravuri.example";
constexpr char kHomepage[] = "https://za-duravuri.example/";
// The person thanked for the REZ 128 protocol and their web address; the
// thanks line stays hidden while no name is given.
constexpr char kThanksName[] = "";
constexpr char kThanksAddress[] = "";

} // namespace

// mail_ starts with no driver facts; ShowDriver fills them in.
frmAbout::frmAbout(const AboutFacts& facts, const StringLists& texts, QWidget* owner)
    : QDialog(owner), mail_{facts.appSection, facts.progVersion, facts.systemShort, std::nullopt},
      region_(facts.region), texts_(texts), noteTitle_(" " + texts[strMsg::Note] + ":")
{
    setObjectName(QStringLiteral("frmAbout"));
    // The '&' accelerator marks of the menu caption are dropped for the window title.
    setWindowTitle(QStringLiteral(" ") + QString(facts.menuCaption).remove(QLatin1Char('&')));
    auto* column = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    auto* PicIcon = new QLabel(this);
    PicIcon->setObjectName(QStringLiteral("PicIcon"));
    PicIcon->setPixmap(platform::AppIcon().pixmap(48, 48));
    head->addWidget(PicIcon, 0, Qt::AlignTop);
    auto* title = new QVBoxLayout;
    title->addWidget(AddLabel("lbProg", QStringLiteral("QM ") + facts.mainTitle));
    title->addWidget(AddLabel("lbCopyright", QStringLiteral("\u00a9 %1 %2").arg(facts.year).arg(QLatin1String(kMaker))));
    title->addWidget(AddLabel("lbVersion", Q(VersionLine(texts[strLabels::Version], facts.progVersion, facts.region))));
    head->addLayout(title, 1);
    column->addLayout(head);

    auto* grid = new QGridLayout;
    int row = 0;
    // Each pair takes one row, name in column 0 and value in column 1; the mail and homepage links
    // take rows of their own in the value column only.
    const auto pair = [&](QLabel* name, QLabel* value) {
        grid->addWidget(name, row, 0, Qt::AlignTop);
        grid->addWidget(value, row++, 1);
    };
    pair(AddLabel("lbAuthor", Q(texts[strLabels::Author])), AddLabel("lbName", QLatin1String(kMaker)));
    lbMail_ = AddLink("lbMail", QLatin1String(kSupportMail), MailLink());
    grid->addWidget(lbMail_, row++, 1);
    grid->addWidget(AddLink("lbHomepage", QLatin1String(kHomepage), QLatin1String(kHomepage)), row++, 1);
    pair(AddLabel("lbLanguageX", Q(texts[InfoLanguage::Language])), AddLabel("lbLanguage", Q(texts[InfoLanguage::Name])));
    pair(AddLabel("lbLangVerX", Q(texts[strLabels::Version] + ":")), AddLabel("lbLangVer", Q(texts[InfoLanguage::Version])));
    pair(AddLabel("lbTranslatorX", Q(texts[InfoLanguage::Translator])),
         AddLabel("lbTranslator", Q(texts[InfoLanguage::TranslatorName])));
    const std::string& contact = texts[InfoLanguage::TranslatorContact];
    QLabel* lbContact = AddLink("lbContact", Q(contact), Q(ContactLink(contact)));
    // A language with no contact hides the contact link, though its row stays in the grid.
    lbContact->setVisible(!contact.empty());
    grid->addWidget(lbContact, row++, 1);
    // This heading spans both columns.
    grid->addWidget(AddLabel("lbSysDrv", Q(texts[strLabels::SystemDriver])), row++, 0, 1, 2);
    lbDriver_ = AddLabel("lbDriver", QStringLiteral("\u2026"));  // until the facts arrive
    pair(AddLabel("lbDriverX", Q(texts[strLabels::UsbDriver])), lbDriver_);
    pair(AddLabel("lbOSx", Q(texts[strLabels::OperatingSystem])), AddLabel("lbOS", Q(facts.systemLong)));
    column->addLayout(grid);

    QLabel* lbThanks = AddLink("lbThanks", Q(ThanksText(texts[strLabels::Thanks], kThanksName, kThanksAddress)),
                               QLatin1String(kThanksAddress).trimmed());
    lbThanks->setVisible(*kThanksName != '\0');
    column->addWidget(lbThanks);

    auto* cbOk = new QPushButton(QStringLiteral("&OK"), this);
    cbOk->setObjectName(QStringLiteral("cbOk"));
    cbOk->setDefault(true);
    connect(cbOk, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(cbOk, 0, Qt::AlignRight);

    // ShowDriver, called with the facts, replaces the "…" placeholder and renews the mail link.
    GatherDriverFacts(this, [this](const DriverFacts& driver) { ShowDriver(driver); });
}

QString frmAbout::MailLink() const
{
    return Q(SupportMailLink(kSupportMail, mail_, region_));
}

void frmAbout::ShowDriver(const DriverFacts& driver)
{
    mail_.driver = driver;
    lbDriver_->setText(Q(DriverLine(driver, region_)));
    // The entry in links_ is updated too, since a click reads the link from there rather than from
    // MailLink.
    for (auto& [label, link] : links_)
        if (label == lbMail_)
            link = MailLink();
}

QLabel* frmAbout::AddLabel(const char* name, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    // Plain text keeps language-file texts from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    // A capital with marks above it ("Ü") may reach above the font's
    // ascent, where a label of one line's height would clip it.
    const QFontMetrics metrics(label->font());
    // Example: a bounding top of -15 against an ascent of 13 gives above = 2, a 2-pixel top
    // margin; text within the ascent gets none.
    if (const int above = -metrics.boundingRect(text).top() - metrics.ascent(); above > 0)
        label->setContentsMargins(0, above, 0, 0);
    return label;
}

QLabel* frmAbout::AddLink(const char* name, const QString& text, const QString& link)
{
    QLabel* label = AddLabel(name, text);
    QFont underlined = label->font();
    underlined.setUnderline(true);
    label->setFont(underlined);
    label->setCursor(Qt::PointingHandCursor);
    // The dialog's eventFilter sees the label's mouse events and finds its link in links_.
    label->installEventFilter(this);
    links_.emplace_back(label, link);
    return label;
}

QString frmAbout::LinkOf(const QLabel* label) const
{
    for (const auto& [linked, link] : links_)
        if (linked == label)
            return link;
    return {};
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Only the release opens a link, and returning true keeps the label from handling it further.
    if (event->type() == QEvent::MouseButtonRelease)
        for (const auto& [label, link] : links_)
            if (watched == label) {
                // A copy: the facts arriving during a message may renew the link.
                OpenLink(QString(link));
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

// Only web and mail links are opened (OpenURL refuses any other kind, such
// as a file link in a language file's contact). The box goes once the
// desktop has taken the link; when it could not (no mail program or web
// browser set up), the box stays and the person may copy the address.
void frmAbout::OpenLink(const QString& link)
{
    // An empty link does nothing.
    if (link.isEmpty())
        return;
    if (!mOpenURL::IsWebOrMailLink(link)) {
        // A link of another kind is refused with a beep, and the box still closes.
        platform::ui().Beep();
        accept();
        return;
    }
    if (mOpenURL::OpenURL(link, 1)) {
        accept();
        return;
    }
    // Reached only when OpenURL failed; the box stays open.
    OfferToCopy(link);
}

void frmAbout::OfferToCopy(const QString& link)
{
    const std::string url = link.toStdString();
    // The question names the link, and Yes copies LinkAddress's form of it.
    shell::OfferToCopy(Q(LinkNotOpenedText(texts_, url)), Q(LinkAddress(url)), Q(noteTitle_));
}

void OfferToCopy(const QString& question, const QString& toCopy, const QString& title)
{
    const int answer =
        platform::ui().MsgBox(question, platform::MsgStyle::YesNo | platform::MsgStyle::Exclamation, title);
    // Only Yes copies; any other answer leaves the clipboard unchanged.
    if (answer == platform::MsgResult::Yes)
        QGuiApplication::clipboard()->setText(toCopy);
}

void ShowAbout(const AboutFacts& facts, const StringLists& texts, QWidget* owner)
{
    frmAbout box(facts, texts, owner);
    // The result is ignored; every way out of the box simply ends it.
    RunModal(box);
}

} // namespace shell
