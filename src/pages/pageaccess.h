#pragma once
#include <QString>

namespace quelvo::pages {

// What a page-command handler may do to the live page: read and set an element's "value" by
// id, and run a script. Implemented by the embedded browser and, in tests, by a plain in-memory
// page.
class PageAccess {
public:
    virtual ~PageAccess() = default;
    // The element's value, or an empty string when there is no such element.
    virtual QString getValue(const QString &id) = 0;
    virtual void setValue(const QString &id, const QString &value) = 0;
    virtual void execScript(const QString &code) = 0;
};

} // namespace quelvo::pages
