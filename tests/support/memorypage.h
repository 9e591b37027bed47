#pragma once
// A plain in-memory page for command handlers: element values by id, and the scripts run.
#include "core/pages/pageaccess.h"
#include "core/pages/pagecommand.h"

#include <QHash>
#include <QStringList>

namespace testsupport {

class MemoryPage : public quelvo::pages::PageAccess {
public:
    QHash<QString, QString> values;
    QStringList scripts;
    void setValue(const QString &id, const QString &v) override { values[id] = v; }
    void execScript(const QString &code) override { scripts << code; }

    // The command as the browser layer delivers it: with the values its word needs read from
    // this page.
    quelvo::pages::PageCommand arrive(quelvo::pages::PageCommand cmd) const {
        for (const QString &id : quelvo::pages::valueIds(cmd)) {
            cmd.values << values.value(id);
            cmd.valuesFound = cmd.valuesFound && values.contains(id);
        }
        return cmd;
    }
};

} // namespace testsupport
