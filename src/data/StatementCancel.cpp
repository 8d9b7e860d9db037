/*
 * Carries one cancel request for a piece of work. Scope makes it the calling thread's current
 * cancel, attach and detach tie it to the ODBC statement running there, and cancel() sets the flag
 * once and sends SQLCancel from a background thread. One mutex covers attach, detach and the sent
 * request, so a request reaches only a statement that is still attached.
 */
#include "StatementCancel.h"

#include "core/Background.h"

#include <sql.h>

namespace {
thread_local StatementCancel* t_current = nullptr;
}

std::shared_ptr<StatementCancel> StatementCancel::create()
{
    return std::shared_ptr<StatementCancel>(new StatementCancel);
}

void StatementCancel::cancel()
{
    // exchange turns a second call into a no-op, and the flag is set before the check below, so
    // any later attach is refused.
    if (m_cancelled.exchange(true))
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_statement)
            return;
    }
    // The request reaches the server over the network, and the driver may wait for its own call on
    // the statement to return: neither is waited for here.
    Background::detach([self = shared_from_this()] {
        const std::lock_guard lock(self->m_mutex);
        if (self->m_statement)
            SQLCancel(static_cast<SQLHSTMT>(self->m_statement));
    });
}

StatementCancel::Scope::Scope(std::shared_ptr<StatementCancel> cancel)
    : m_cancel(std::move(cancel))
    , m_outer(t_current)
{
    t_current = m_cancel.get();
}

StatementCancel::Scope::~Scope()
{
    t_current = m_outer;
}

StatementCancel* StatementCancel::current()
{
    return t_current;
}

bool StatementCancel::currentIsCancelled()
{
    return t_current && t_current->isCancelled();
}

bool StatementCancel::attach(void* statement)
{
    const std::lock_guard lock(m_mutex);
    if (isCancelled())
        return false;
    m_statement = statement;
    return true;
}

void StatementCancel::detach(void* statement)
{
    const std::lock_guard lock(m_mutex);
    if (m_statement == statement)
        m_statement = nullptr;
}
