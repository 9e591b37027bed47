#pragma once
// The backup window "数据备份": copies the bank (with all the user's records) to a file the user
// chooses. Made once and reused, so the chosen path stays in its box between showings.
#include "gui/maintenance/datafilewindow.h"

namespace quelvo {

namespace db {
class DataModule;
}

class BackupDialog : public DataFileWindow {
    Q_OBJECT
public:
    explicit BackupDialog(db::DataModule &dm, QWidget *parent = nullptr);

private:
    // Browse: a save dialog proposing today's backup name; the chosen path goes into the box.
    void browseClicked() override;
    // "确定": copies the bank to the chosen path, replacing a file of that name.
    void okClicked() override;

private:
    db::DataModule &dm_;
    QString chosen_; // the path last chosen in the save dialog
};

} // namespace quelvo
