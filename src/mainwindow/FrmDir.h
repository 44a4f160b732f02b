#pragma once
// The data folder dialog: a list of starting points (the home folder, the
// file system's root and the mounted drives) in place of drive letters, the
// folder tree below the chosen one, and a button that makes a new folder.
// It starts from the data-folder text and, on OK, gives back the chosen
// folder followed by whatever came after the text's last "/".

#include <QDialog>
#include <optional>
#include <string>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace shell {

class StringLists;

class FrmDir final : public QDialog {
public:
    // fallback: the folder opened (and made) when the text names no
    // existing folder.
    FrmDir(const QString& dataFolderText, const std::string& fallback, const StringLists& texts, QWidget* owner);

    // The folder the tree has highlighted (with a trailing "/").
    QString CurrentFolder() const;
    // The data-folder text OK gave; empty before OK.
    const QString& Chosen() const { return chosen_; }

    void SetLabels();
    void Drive1_Change();
    void cNew_Click();
    void cOk_Click();
    // Opens the tree on folder (a full path), choosing the starting point it
    // lies under.
    void ShowFolder(const std::string& folder);

private:
    void FillRoots();
    int RootIndexFor(const std::string& folder) const;
    void OpenRoot(const std::string& root);
    void FillChildren(QTreeWidgetItem* item);
    QTreeWidgetItem* Child(QTreeWidgetItem* item, const std::string& name);

    const StringLists& texts_;
    std::string PathTail;
    QString chosen_;
    QComboBox* Drive1 = nullptr;
    QTreeWidget* Dir1 = nullptr;
    QPushButton* cNew = nullptr;
    QPushButton* cOk = nullptr;
    QPushButton* cAbort = nullptr;
};

// Shows the dialog modally over owner; the new data-folder text after OK,
// nothing after Abort or the close box.
std::optional<QString> AskDataFolder(const QString& dataFolderText, const StringLists& texts, QWidget* owner);

} // namespace shell
