#pragma once
// The restore window "数据还原": replaces the bank by a backup made with the backup window and
// reopens it. Made once and reused, so the chosen file stays the source between showings. The
// copy and its check run on a worker thread under a progress dialog that can cancel them; the
// window stays responsive meanwhile.
#include "core/maintenance/databackup.h"
#include "gui/maintenance/datafilewindow.h"

#include <QPointer>
#include <atomic>
#include <memory>

class QProgressDialog;

namespace quelvo {

namespace db {
class DataModule;
}

class RestoreDialog : public DataFileWindow {
    Q_OBJECT
public:
    explicit RestoreDialog(db::DataModule &dm, QWidget *parent = nullptr);

    ~RestoreDialog() override;

private:
    // Browse: an open dialog; the chosen file becomes the source and goes into the box (whether
    // it is a backup is decided by its content when it is restored).
    void browseClicked() override;
    // "确定": restores the source. The box is only tested for emptiness: a path typed into it is
    // not what is restored.
    void okClicked() override;

public:
    const QString &source() const { return source_; }
    // True while a restore copies and checks its file.
    bool busy() const { return busy_; }

signals:
    // The bank was replaced and reopened: whatever shows its data is to be refreshed.
    void restored();

protected:
    void reject() override;

private:
    void finished(const maintenance::PreparedRestore &prepared);
    struct Copying {
        std::atomic<qint64> copied{0}, total{0};
        std::atomic<bool> cancel{false};
    };
    std::shared_ptr<Copying> copying_;
    QPointer<QProgressDialog> progress_;
    bool busy_ = false;
    db::DataModule &dm_;
    QString source_;     // the file last accepted by the browse step
    QString lastChosen_; // the open dialog's last choice, accepted or not
};

} // namespace quelvo
