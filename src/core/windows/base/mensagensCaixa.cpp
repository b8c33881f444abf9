/*
 * Shows the program's messages as modal Qt boxes over the active window. Message texts and prompt
 * labels pass through texto, and captions come from titulo unless a prompt brings its own. Nothing
 * appears here until instalar has registered the instance that core code calls.
 */
#include "core/windows/base/mensagensCaixa.h"

#include "core/mensagens.h"
#include "core/mensagensTitulo.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QString titulo()
{
    // A message that names its own caption shows it.
    if (const QString proprio = tituloMensagem(); !proprio.isEmpty()) return proprio;
    const QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("Quorvel") : t;
}
// Messages use CR as their line break; a box shows LF. No English text of the database or the
// system reaches the user.
QString texto(QString t)
{
    t = textoParaUsuario(t);
    // CR LF goes first: "a\r\nb" becomes "a\nb", while replacing the lone CR first would leave two
    // line breaks.
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}
}

void MensagensCaixa::informar(const QString& t) { QMessageBox::information(QApplication::activeWindow(), titulo(), texto(t)); }
void MensagensCaixa::avisar(const QString& t) { QMessageBox::warning(QApplication::activeWindow(), titulo(), texto(t)); }
void MensagensCaixa::erro(const QString& t) { QMessageBox::critical(QApplication::activeWindow(), titulo(), texto(t)); }

bool MensagensCaixa::confirmar(const QString& t)
{
    QMessageBox caixa(QMessageBox::Question, titulo(), texto(t), QMessageBox::Yes | QMessageBox::No,
                      QApplication::activeWindow());
    caixa.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    caixa.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    // Enter follows simPadraoMensagem, but Esc or closing the box counts as No, the only button
    // with a rejecting role.
    caixa.setDefaultButton(simPadraoMensagem() ? QMessageBox::Yes : QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
}

bool MensagensCaixa::perguntarTexto(const QString& tit, const QString& rotulo, QString& valor, bool senha)
{
    bool ok = false;
    const QString r = QInputDialog::getText(QApplication::activeWindow(), tit.isEmpty() ? titulo() : tit, texto(rotulo),
                                            senha ? QLineEdit::Password : QLineEdit::Normal, valor, &ok);
    // valor fills the box at the start and changes only on OK. An empty text that is accepted
    // still returns true.
    if (ok) valor = r;
    return ok;
}

void MensagensCaixa::instalar()
{
    // Being static, the instance outlives this call, so the registered pointer stays valid; a
    // repeated call registers the same one.
    static MensagensCaixa m;
    instalarMensagens(&m);
}
