/*
 * Builds the about box and fills it each time it is shown, from the session and the executable's
 * version. The constructor only creates the widgets; showEvent writes the name and title, so they
 * follow the session as it stands at that moment. keyPressEvent counts F11 in contmododev and
 * reaches the main window through TformInicial::instancia().
 */
#include "core/windows/inicio/uSobre.h"

#include "core/text/formato/formatoRegional.h"
#include "core/settings/funcaoRevenda.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/inicio/uInicial.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

TformSobre::TformSobre(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formSobre"), pai, Opcoes{.guardarPosicao = false})
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QApplication::windowIcon().pixmap(96, 96));
    lb_nome = new QLabel(this);
    lb_nome->setObjectName(QStringLiteral("lb_nome"));
    lb_nome->setAlignment(Qt::AlignCenter);
    QFont f = lb_nome->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    lb_nome->setFont(f);
    auto* corpo = new QVBoxLayout(this);
    corpo->addWidget(Image1);
    corpo->addWidget(lb_nome);
    setMinimumWidth(360);
}

void TformSobre::showEvent(QShowEvent* e)
{
    // The base class handles the event first, so the title and size set below are the last ones
    // applied.
    TformDialogoBase::showEvent(e);
    lb_nome->setText(lerSessao(&TSessaoGlobal::sistemaNome) + " " + obterVersaoExe());
    const QDate build = QDate::fromString(dataBuild, Qt::ISODate);
    setWindowTitle(".:: " + QString::fromUtf8(kTituloWebPadrao) + " por " + QString::fromUtf8(kNomeFabricante) + " | Build: "
                   + localeBR().toString(build, QLocale::ShortFormat) + " ::.");
    // A non-empty reseller uid overrides the title just built; the box then shrinks to the space
    // left without the picture.
    if (!lerSessao(&TSessaoGlobal::revendaUid).isEmpty()) {
        // A reseller's box names nobody else.
        setWindowTitle(QString());
        Image1->hide();
        adjustSize();
    }
}

void TformSobre::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F11) {
        e->accept();
        // The count lasts as long as this object and rises for every user; the administrator test
        // comes only from the fifth press on. Later presses just repeat the same settings.
        ++contmododev;
        if (contmododev >= 5 && SessaoGlobal.usuarioEhAdministrador()) {
            setWindowTitle(QStringLiteral("MODO SUPORTE ATIVADO"));
            if (TformInicial* inicial = TformInicial::instancia()) inicial->MenuDev()->menuAction()->setVisible(true);
            logAtivo = 1;
        }
        return;
    }
    // Other keys keep the base dialog's handling.
    TformDialogoBase::keyPressEvent(e);
}
