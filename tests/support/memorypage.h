#pragma once
// A plain in-memory page for command handlers: element values by id, and the scripts run.
#include "pages/pageaccess.h"

#include <QHash>
#include <QStringList>

namespace testsupport {

class MemoryPage : public quelvo::pages::PageAccess {
public:
    QHash<QString, QString> values;
    QStringList scripts;
    QString getValue(const QString &id) override { return values.value(id); }
    void setValue(const QString &id, const QString &v) override { values[id] = v; }
    void execScript(const QString &code) override { scripts << code; }
};

} // namespace testsupport
