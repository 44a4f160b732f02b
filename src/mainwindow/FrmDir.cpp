/*
 * Builds the data-folder dialog from a drop-down of starting points and a folder tree that lists a
 * folder's sub-folders only when it is first expanded. Paths travel as raw file-name bytes in each
 * item's kPathRole, turned into text with QFile's encode and decode functions only for display and
 * for the text handed in and out. The constructor fills the starting points, then opens the tree
 * through ShowFolder, which picks the deepest starting point above the folder and expands the way
 * down to it. OK joins the highlighted folder with the tail kept from the starting text.
 */
#include "mainwindow/FrmDir.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/qt/AppFolders.h"
#include "platform/qt/Ui.h"
#include "shell/DataFolderChoice.h"
#include "shell/StringTables.h"
#include "mainwindow/DialogText.h"
#include "mainwindow/ModalDialog.h"

namespace shell {

namespace {

// Stored as bytes rather than text, so a name that does not decode cleanly still maps back to the
// exact path on disk.
constexpr int kPathRole = Qt::UserRole;        // the folder's path, as bytes
constexpr int kFilledRole = Qt::UserRole + 1;  // its sub-folders are listed

std::string PathOf(const QTreeWidgetItem* item)
{
    return item->data(0, kPathRole).toByteArray().toStdString();
}

// A folder's path without a trailing "/" ("/" itself stays).
std::string Bare(std::string path)
{
    // Example: "/data//" becomes "/data", and "//" stops at "/" because a lone character is never
    // removed.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Join(const std::string& folder, const std::string& name)
{
    // Avoids a double slash under the root: Join("/", "usr") gives "/usr", Join("/home", "ann")
    // gives "/home/ann".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsUnder(const std::string& folder, const std::string& root)
{
    // The added "/" keeps a shared prefix from counting: "/home/ann" is not under "/home/an", but
    // is under "/home" and under "/".
    return root == "/" || folder == root || folder.starts_with(root + "/");
}

std::string HomeFolder()
{
    return Bare(QFile::encodeName(QDir::homePath()).toStdString());
}

QTreeWidgetItem* NewItem(const std::string& path, const QString& text)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kPathRole, QByteArray::fromStdString(path));
    // Every new item shows an expand arrow before its sub-folders are known; FillChildren removes
    // the arrow when the listing turns up none.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

} // namespace

FrmDir::FrmDir(const QString& dataFolderText, const std::string& fallback, const StringLists& texts, QWidget* owner)
    : QDialog(owner), texts_(texts)
{
    setObjectName(QStringLiteral("FrmDir"));
    auto* column = new QVBoxLayout(this);
    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* lists = new QVBoxLayout(Frame1);
    Drive1 = new QComboBox(Frame1);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Dir1 = new QTreeWidget(Frame1);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setHeaderHidden(true);
    Dir1->setMinimumSize(320, 280);
    lists->addWidget(Drive1);
    lists->addWidget(Dir1, 1);
    column->addWidget(Frame1, 1);

    auto* buttons = new QHBoxLayout;
    for (auto [button, name] : {std::pair{&cNew, "cNew"}, std::pair{&cOk, "cOk"}, std::pair{&cAbort, "cAbort"}}) {
        *button = new QPushButton(this);
        (*button)->setObjectName(QLatin1String(name));
        buttons->addWidget(*button);
        if (button == &cNew)
            buttons->addStretch(1);
    }
    cOk->setDefault(true);
    column->addLayout(buttons);
    SetLabels();

    connect(cNew, &QPushButton::clicked, this, &FrmDir::cNew_Click);
    connect(cOk, &QPushButton::clicked, this, &FrmDir::cOk_Click);
    connect(cAbort, &QPushButton::clicked, this, &QDialog::reject);
    connect(Dir1, &QTreeWidget::itemExpanded, this, &FrmDir::FillChildren);

    // Filled before the change signal is connected, so adding the first item, which makes it
    // current, opens no tree.
    FillRoots();
    connect(Drive1, &QComboBox::currentIndexChanged, this, &FrmDir::Drive1_Change);
    // The text is split into a folder and the tail after it, kept in PathTail for OK; FolderToOpen
    // chooses between that folder, the fallback and the home folder.
    const DataFolderStart start = SplitDataFolderText(QFile::encodeName(dataFolderText).toStdString());
    PathTail = start.PathTail;
    ShowFolder(FolderToOpen(start.folder, fallback, HomeFolder()));
}

void FrmDir::SetLabels()
{
    setWindowTitle(Q(" " + texts_[strLabels::SelectFolder]));
    cNew->setText(Q(texts_[strLabels::ButtonNew]));
    cOk->setText(Q(texts_[strLabels::ButtonOk]));
    cAbort->setText(Q(texts_[strLabels::ButtonAbort]));
}

// The starting points: the home folder, the root, and every mounted drive
// (volumes of a block device, which leaves out the system's own mounts).
void FrmDir::FillRoots()
{
    std::vector<std::string> roots;
    const auto add = [&roots](const std::string& root) {
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    };
    add(HomeFolder());
    add("/");
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.device().startsWith("/dev/"))
            add(Bare(QFile::encodeName(volume.rootPath()).toStdString()));
    for (const std::string& root : roots)
        Drive1->addItem(QFile::decodeName(QByteArray::fromStdString(root)), QByteArray::fromStdString(root));
}

void FrmDir::Drive1_Change()
{
    OpenRoot(Drive1->currentData().toByteArray().toStdString());
}

void FrmDir::OpenRoot(const std::string& root)
{
    Dir1->clear();
    QTreeWidgetItem* top = NewItem(root, QFile::decodeName(QByteArray::fromStdString(root)));
    Dir1->addTopLevelItem(top);
    // The item must be in the tree before it is expanded; the expansion emits itemExpanded, which
    // lists the root's sub-folders through FillChildren.
    top->setExpanded(true);
    Dir1->setCurrentItem(top);
}

void FrmDir::FillChildren(QTreeWidgetItem* item)
{
    if (item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    const std::string path = PathOf(item);
    for (const std::string& name : ListSubFolders(path))
        item->addChild(NewItem(Join(path, name), QFile::decodeName(QByteArray::fromStdString(name))));
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// The sub-folder of that name; a hidden one, which the list leaves out, is
// added when the way to the open folder passes through it.
QTreeWidgetItem* FrmDir::Child(QTreeWidgetItem* item, const std::string& name)
{
    // Listing first matters: had the named folder been added before the listing, a later fill
    // would add it a second time, since FillChildren does not look for items already there.
    FillChildren(item);
    const std::string path = Join(PathOf(item), name);
    for (int i = 0; i < item->childCount(); ++i)
        if (PathOf(item->child(i)) == path)
            return item->child(i);
    QTreeWidgetItem* added = NewItem(path, QFile::decodeName(QByteArray::fromStdString(name)));
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    item->addChild(added);
    return added;
}

// The starting point a folder lies under: the deepest one that holds it.
int FrmDir::RootIndexFor(const std::string& folder) const
{
    int best = 0;
    std::size_t bestLength = 0;
    for (int i = 0; i < Drive1->count(); ++i) {
        const std::string root = Drive1->itemData(i).toByteArray().toStdString();
        // ">=" lets a later root of equal length win. Example: for "/home/ann/data" with roots
        // "/home/ann" and "/", "/home/ann" (length 9) beats "/" (length 1); with no match, index
        // 0, the home folder, is used.
        if (IsUnder(folder, root) && root.size() >= bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

void FrmDir::ShowFolder(const std::string& folder)
{
    // A relative or empty path opens the root instead.
    const std::string target = folder.starts_with('/') ? Bare(folder) : std::string("/");
    const int index = RootIndexFor(target);
    {
        // Blocks Drive1_Change, which would open the root a second time before the walk below.
        const QSignalBlocker quiet(Drive1);
        Drive1->setCurrentIndex(index);
    }
    const std::string root = Drive1->itemData(index).toByteArray().toStdString();
    OpenRoot(root);
    QTreeWidgetItem* item = Dir1->topLevelItem(0);
    // Takes what follows the root and its slash. Example: target "/home/ann/data/x" under root
    // "/home/ann" leaves "data/x", walked as "data" then "x"; when the target is the root itself,
    // min() puts the start at the end and rest is empty.
    std::string rest = target.substr(root == "/" ? 1 : std::min(target.size(), root.size() + 1));
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string name = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        if (name.empty())
            continue;
        item->setExpanded(true);
        item = Child(item, name);
    }
    Dir1->setCurrentItem(item);
    Dir1->scrollToItem(item);
}

QString FrmDir::CurrentFolder() const
{
    const QTreeWidgetItem* item = Dir1->currentItem();
    const std::string path = item ? PathOf(item) : std::string("/");
    // With no current item the root is given; the trailing slash is added to every path except
    // "/", which already ends in one.
    return QFile::decodeName(QByteArray::fromStdString(path == "/" ? path : path + "/"));
}

void FrmDir::cNew_Click()
{
    const QString title = Q(texts_[strLabels::NewFolder]);
    const QString name = platform::ui().InputBox(Q(texts_[strMsg::NewFolderPrompt]), title, title);
    const NewFolderResult made =
        MakeSubFolder(QFile::encodeName(CurrentFolder()).toStdString(), QFile::encodeName(name).toStdString());
    if (!made.error.empty()) {
        // The dialog stays on the folder it showed.
        platform::ui().MsgBox(Q(MsgText(texts_, strMsg::FolderNotCreated, {made.error})),
                              platform::MsgStyle::Exclamation, Q(AlertTitle(texts_, strMsg::Error)));
        return;
    }
    if (made.created.empty())
        return;
    // The tree is built afresh, so it lists the new folder.
    ShowFolder(made.created);
    cOk->setFocus();
}

void FrmDir::cOk_Click()
{
    // The highlighted folder, ending in "/", is joined by ComposeDataFolder with the PathTail
    // split off at the start, and kept for Chosen.
    chosen_ = QFile::decodeName(
        QByteArray::fromStdString(ComposeDataFolder(QFile::encodeName(CurrentFolder()).toStdString(), PathTail)));
    accept();
}

std::optional<QString> AskDataFolder(const QString& dataFolderText, const StringLists& texts, QWidget* owner)
{
    FrmDir dialog(dataFolderText, platform::DefaultDataFolder(), texts, owner);
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

} // namespace shell
