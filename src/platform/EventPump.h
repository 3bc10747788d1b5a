#pragma once

#include <QElapsedTimer>

#include <functional>
#include <utility>

// Lets pending window events through during long work, so the window stays responsive.
class EventPump
{
public:
    explicit EventPump(std::function<void()> pump = {}, int budgetMs = 20)
        : m_pump(std::move(pump)), m_budgetMs(budgetMs)
    {
        m_since.start();
    }

    // Lets events through now.
    void now()
    {
        if (m_pump)
            m_pump();
        m_since.restart();
    }
    // Lets events through when the time budget since the last time has run out.
    void soon()
    {
        if (m_since.elapsed() >= m_budgetMs)
            now();
    }

private:
    std::function<void()> m_pump;
    int m_budgetMs;
    QElapsedTimer m_since;
};
