#pragma once
// The restore window "数据还原": replaces the bank by a backup made with the backup window and
// reopens it. Made once and reused, so the accepted file stays the source between showings.
#include "maintenance/datafilewindow.h"

namespace quelvo {

namespace db {
class TDm_Sqlite;
}

class TFrm_data_huiF : public TDataFileWindow {
    Q_OBJECT
public:
    explicit TFrm_data_huiF(db::TDm_Sqlite &dm, QWidget *parent = nullptr);

    // Browse: an open dialog; a path carrying the backup name becomes the source and goes into
    // the box, any other is refused and changes nothing.
    void SpeedButton1Click() override;
    // "确定": restores the source. The box is only tested for emptiness: a path typed into it is
    // not what is restored.
    void SpeedButton2Click() override;

    const QString &source() const { return source_; }

private:
    db::TDm_Sqlite &dm_;
    QString source_;     // the file last accepted by the browse step
    QString lastChosen_; // the open dialog's last choice, accepted or not
};

} // namespace quelvo
