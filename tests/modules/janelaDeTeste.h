#pragma once
// Another module's window in the module's window tests: runs its work on show, then closes.
#include <QDialog>
#include <QShowEvent>
#include <QTimer>

#include <functional>

class JanelaDeTeste : public QDialog
{
public:
    explicit JanelaDeTeste(std::function<void()> trabalho)
        : m_trabalho(std::move(trabalho))
    {
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        m_trabalho();
        QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    std::function<void()> m_trabalho;
};
