#pragma once
#include <QString>

namespace quelvo::pages {

// What a page-command handler may do to the live page: set an element's "value" by id, and run a
// script, both without waiting for the page. What a handler reads from the page travels with its
// command (`PageCommand::values`). Implemented by the embedded browser and, in tests, by a plain
// in-memory page.
class PageAccess {
public:
    virtual ~PageAccess() = default;
    virtual void setValue(const QString &id, const QString &value) = 0;
    virtual void execScript(const QString &code) = 0;
};

} // namespace quelvo::pages
