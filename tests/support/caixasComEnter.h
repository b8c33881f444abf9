#pragma once
// The program's own message boxes for part of a test, every box answered by Enter alone (the
// button it preselects), as a user who only presses it would. The texts of the boxes are kept
// in order; the messages installed before come back when it goes.
#include "core/mensagens.h"
#include "core/windows/base/mensagensCaixa.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

class CaixasComEnter
{
public:
    CaixasComEnter() : m_antes(mensagens())
    {
        MensagensCaixa::instalar();
        m_vigia.setInterval(10);
        QObject::connect(&m_vigia, &QTimer::timeout, [this] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa || caixa == m_respondida) return;
            m_respondida = caixa;
            vistas << caixa->text();
            QTest::keyClick(caixa, Qt::Key_Return);
        });
        m_vigia.start();
    }
    ~CaixasComEnter() { instalarMensagens(&m_antes); }
    CaixasComEnter(const CaixasComEnter&) = delete;
    CaixasComEnter& operator=(const CaixasComEnter&) = delete;

    QStringList vistas;

private:
    Mensagens& m_antes;
    QTimer m_vigia;
    QPointer<QMessageBox> m_respondida; // the box being closed by its Enter
};
