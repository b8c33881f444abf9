// Every window the desktop program registers, opened the way its menu commands open it, on a
// database with one row in each table, together with the record windows its "Cadastrar" and
// "Editar" open and every dialog that opens on its own meanwhile. One walk looks at them all;
// each test then lists what one rule finds wrong, window by window.
#include "vigiaJanelas.h"

#include "core/ganchos.h"
#include "core/menu/comandosMenu.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "core/text/formato/formatoEdicao.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uFormularioBase.h"
#include "core/windows/base/campos/vinculosCampos.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/windows/inicio/uInicial.h"

#include <QAction>
#include <cmath>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QJsonDocument>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct Abertura
{
    QString janela;
    QVariantMap predefinicoes;
    QString rotulo;
};

// The windows registered for other openers than the menu (a search window's menu, the
// point-of-sale mode).
const char* const kJanelasForaDoMenu[] = {"TformComandasPesquisa", "TformComerciosRelatorioComissoes", "TformRoboPDV"};

struct Achados
{
    QStringList colunas, teclas, tamanhos, cortes, salvar, dinheiro, datas, falhas;
};

// Each registered window once per set of presets its commands give it; those no command opens,
// without presets.
QList<Abertura> aberturas(Achados& a)
{
    QList<Abertura> r;
    QSet<QString> vistas, comComando;
    for (const ComandoMenu& c : comandosMenu()) {
        if (c.janela.isEmpty() || !ganchosMenu().janela(c.janela)) continue;
        comComando << c.janela;
        const QString chave = c.janela + QJsonDocument::fromVariant(c.predefinicoes).toJson(QJsonDocument::Compact);
        if (vistas.contains(chave)) continue;
        vistas << chave;
        r << Abertura{c.janela, c.predefinicoes, c.item + " (" + c.janela + ")"};
    }
    for (const char* nome : kJanelasForaDoMenu) {
        if (!ganchosMenu().janela(nome))
            a.falhas << QString::fromLatin1(nome) + ": não está registrada";
        else if (!comComando.contains(nome))
            r << Abertura{nome, {}, nome};
    }
    return r;
}

// The window a shortcut or action belongs to (a menu is a window of its own, but its keys are
// those of the window it drops from).
QWidget* janelaDona(QObject* o)
{
    for (; o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && !qobject_cast<QMenu*>(w)) return w;
    return nullptr;
}

// Every column a grid shows has a field in its rows: a name the query does not give (or gives in
// another case, as Firebird gives unquoted aliases) would leave the column blank for ever.
void conferirColunas(QWidget* janela, const QString& rotulo, QStringList& achados)
{
    for (TGradeConsulta* g : janela->findChildren<TGradeConsulta*>()) {
        if (g->window() != janela) continue;
        const ModeloConsulta* m = g->modelo();
        if (!m->aberto()) continue;
        const QString grade = g->objectName().isEmpty() ? QStringLiteral("grade") : g->objectName();
        for (int c = 0; c < m->colunas().size(); ++c)
            if (!g->isColumnHidden(c) && m->indiceCampo(m->colunas()[c].campo) < 0)
                achados << rotulo + ": " + grade + "." + m->colunas()[c].campo;
    }
}

// One key, one action: two window keys (or menu entries) of one window on the same key make Qt
// fire neither.
void conferirTeclas(QWidget* janela, const QString& rotulo, QStringList& achados)
{
    QMap<QString, QStringList> donos;
    for (QShortcut* s : janela->findChildren<QShortcut*>()) {
        if (janelaDona(s) != janela || s->context() == Qt::WidgetShortcut) continue;
        for (const QKeySequence& k : s->keys()) donos[k.toString()] << "atalho " + s->objectName();
    }
    for (QAction* a : janela->findChildren<QAction*>()) {
        if (janelaDona(a) != janela || a->associatedObjects().isEmpty() || a->shortcutContext() == Qt::WidgetShortcut)
            continue;
        for (const QKeySequence& k : a->shortcuts()) donos[k.toString()] << "\"" + a->text() + "\"";
    }
    for (auto i = donos.cbegin(); i != donos.cend(); ++i)
        if (i.value().size() > 1) achados << rotulo + ": " + i.key() + " em " + i.value().join(", ");
}

// Every window fits the smallest screen served (1366 x 768, less a taskbar and a title bar): it
// opens no larger than that, may be made that small, and stays on the screen. A frameless window
// that covers the screen exactly (the point-of-sale mode) fits by being the screen.
void conferirTamanho(QWidget* janela, const QString& rotulo, QStringList& achados)
{
    const QSize maximo = tamanhoMaximoJanela();
    const QRect tela = janela->screen()->geometry();
    if (janela->windowFlags().testFlag(Qt::FramelessWindowHint) && janela->geometry() == tela) return;
    // A maximised window is as large as the screen lets it be; only its minimum matters.
    const QSize aberta = janela->isMaximized() ? QSize() : janela->size();
    const QSize minimo = janela->minimumSize().expandedTo(janela->minimumSizeHint());
    if (aberta.width() > maximo.width() || aberta.height() > maximo.height())
        achados << QString("%1: abre com %2x%3").arg(rotulo).arg(aberta.width()).arg(aberta.height());
    if (minimo.width() > maximo.width() || minimo.height() > maximo.height())
        achados << QString("%1: mínimo %2x%3").arg(rotulo).arg(minimo.width()).arg(minimo.height());
    const QRect livre = janela->screen()->availableGeometry();
    const QRect f = janela->frameGeometry();
    if (!janela->isMaximized() && !livre.contains(f))
        achados << QString("%1: fora da tela em %2,%3 %4x%5").arg(rotulo).arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
    // A window that grows where it stands (a panel it shows, more lines) to the tallest height
    // served comes back whole into view: the PIX settings of a window opened low reached 15 px
    // below the screen.
    if (janela->isMaximized() || janela->minimumHeight() == janela->maximumHeight()) return;
    const QRect antes = janela->geometry();
    janela->move(antes.x(), livre.bottom() - antes.height());
    janela->resize(antes.width(), std::max(antes.height(), maximo.height()));
    QCoreApplication::processEvents();
    const QRect crescida = janela->frameGeometry();
    if (janela->height() > antes.height() && !livre.contains(crescida))
        achados << QString("%1: crescida até %2 de altura, fica fora da tela em %3,%4")
                       .arg(rotulo).arg(janela->height()).arg(crescida.x()).arg(crescida.y());
    janela->setGeometry(antes);
    QCoreApplication::processEvents();
}

// The stored status of the record's row; null when the row is not stored or has no status.
QVariant statusGravado(const QString& tabela, const QString& id)
{
    if (id.isEmpty()) return {};
    QSqlQuery q(formBanco().Banco());
    if (!executarSQL(q, "SELECT \"status\" FROM \"" + tabela + "\" WHERE \"id\" = ?", {id}) || !q.next()) return {};
    return q.value(0);
}

// The save keys of a record window save and nothing more: F4 and F5 never close, finish or
// check out the row (its stored status stays).
void conferirTeclasSalvar(QWidget* janela, const QString& rotulo, QStringList& achados)
{
    auto* f = qobject_cast<TformFormularioBase*>(janela);
    if (!f) return;
    QPointer<TformFormularioBase> viva(f);
    const QString tabela = f->registro().tabela();
    const QString id = f->registro().id();
    for (const int tecla : {Qt::Key_F4, Qt::Key_F5}) {
        if (!viva || !viva->isVisible()) return;
        const QVariant antes = statusGravado(tabela, id);
        for (QShortcut* s : viva->findChildren<QShortcut*>())
            if (janelaDona(s) == viva && s->keys().contains(QKeySequence(tecla)) && s->isEnabled()) emit s->activated();
        QCoreApplication::processEvents();
        const QVariant depois = statusGravado(tabela, id);
        if (!antes.isNull() && depois != antes)
            achados << QString("%1: %2 mudou o status de %3 para %4")
                           .arg(rotulo, QKeySequence(tecla).toString(), antes.toString(), depois.toString());
    }
}

// Every money and quantity box takes what is typed whole (no key dropped unseen: "1e20" must not
// become 120) and its reader refuses each of these texts, so that nothing of them is stored.
void conferirCaixasDinheiro(QWidget* janela, const QString& rotulo, QStringList& achados)
{
    static const QStringList lixo = {"abc", "1e20", "100000000000000000000", "-0"};
    for (QLineEdit* e : janela->findChildren<QLineEdit*>()) {
        if (e->window() != janela || !e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
        std::optional<FormatoEdicao> formato;
        if (auto* n = qobject_cast<CampoNumero*>(e)) formato = n->formato();
        else if (const QVariant p = e->property(kPropriedadeFormatoNumero); p.isValid())
            formato = static_cast<FormatoEdicao>(p.toInt());
        if (!formato) continue;
        const QString nome = rotulo + " > " + (e->objectName().isEmpty() ? QStringLiteral("caixa") : e->objectName());
        const QSignalBlocker bloqueio(e); // typing is checked, not the window's reaction to it
        const QString antes = e->text();
        for (const QString& t : lixo) {
            e->clear();
            QTest::keyClicks(e, t);
            if (e->text() != t) {
                achados << nome + ": digitado \"" + t + "\" ficou \"" + e->text() + "\"";
                continue;
            }
            std::optional<double> lido;
            if (auto* n = qobject_cast<CampoNumero*>(e)) lido = n->valor();
            else if (const std::optional<QVariant> v = valorDoTexto(*formato, Mascara::Nenhuma, e->text())) lido = v->toDouble();
            // A bound box leaves the size to its column, and no money or quantity column holds 10^16.
            if (lido && std::fabs(*lido) < 1e16) achados << nome + ": \"" + t + "\" foi lido como número";
        }
        e->setText(antes);
    }
}

// Every date and date-time box takes a whole date typed wherever the user clicked first (here on
// the month), not the digits section by section from there: "28122026" after a click on the
// month of 25/12/2026 gave 25/08/2026.
void conferirCaixasData(QWidget* janela, const QString& rotulo, QStringList& achados)
{
    for (QDateTimeEdit* caixa : janela->findChildren<QDateTimeEdit*>()) {
        if (caixa->window() != janela || !caixa->isVisible() || !caixa->isEnabled() || caixa->isReadOnly()) continue;
        if (!(caixa->displayedSections() & QDateTimeEdit::DaySection)) continue; // a time box
        auto* texto = caixa->findChild<QLineEdit*>();
        if (!texto) continue;
        const QString nome = rotulo + " > " + (caixa->objectName().isEmpty() ? QStringLiteral("caixa") : caixa->objectName());
        const QSignalBlocker bloqueio(caixa); // typing is checked, not the window's reaction to it
        const QDateTime antes = caixa->dateTime();
        const bool comHora = caixa->displayedSections() & QDateTimeEdit::HourSection;
        const QDate base = caixa->maximumDate() < QDate(2026, 12, 25) ? caixa->maximumDate() : QDate(2026, 12, 25);
        caixa->setDateTime(QDateTime(base, QTime(9, 30)));
        // A day inside the box's range, neither its day nor its month.
        QDate alvo = base.addDays(-40);
        if (alvo < caixa->minimumDate()) alvo = base;
        const QTime hora = comHora ? QTime(14, 27) : QTime(9, 30);
        caixa->setFocus();
        // The month's first digit, where QLineEdit puts the cursor for a click there.
        int x = 0;
        while (x < texto->width() && texto->cursorPositionAt(QPoint(x, texto->height() / 2)) < 4) ++x;
        QTest::mouseClick(texto, Qt::LeftButton, {}, QPoint(x + 2, texto->height() / 2));
        QTest::keyClicks(caixa, alvo.toString(QStringLiteral("ddMMyyyy")) + (comHora ? hora.toString(QStringLiteral("HHmm")) : QString()));
        const QDateTime esperado(alvo, comHora ? hora : caixa->time());
        if (caixa->date() != alvo || (comHora && caixa->time() != hora))
            achados << nome + ": digitado " + esperado.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + " ficou " +
                           caixa->dateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        caixa->setDateTime(antes);
    }
}

// At the smallest screen served every widget of a window lies inside it (nothing past its right
// or bottom edge, no horizontal scroll bar to reach it) and every caption shows whole. A picture of
// each window is kept beside the build's programs, in capturas-passeio/.
// raiz: only the widgets inside it (a page of tabs); nullptr: the whole window, with its caption.
void conferirCortes(QWidget* janela, const QString& rotulo, QStringList& achados, QWidget* raiz = nullptr)
{
    const QString pasta = QCoreApplication::applicationDirPath() + "/../capturas-passeio/";
    QDir().mkpath(pasta);
    QString nome = rotulo;
    nome.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    janela->grab().save(pasta + nome.left(120) + ".png");
    const QRect area = janela->rect();
    // The title bar shows the caption beside its buttons, in the desktop's larger bold font: a
    // window narrower than that cuts it (".:: Efetuar Login - F... ionário - v1.0.0.1 ::.").
    if (!raiz && janela->isWindow() && !janela->isMaximized() && larguraDoTitulo(janela) > janela->width())
        achados << rotulo + ": título da janela \"" + janela->windowTitle() + "\" cortado (" +
                       QString::number(larguraDoTitulo(janela)) + " em " + QString::number(janela->width()) + ")";
    for (QWidget* w : (raiz ? raiz : janela)->findChildren<QWidget*>()) {
        if (w->window() != janela || !w->isVisibleTo(janela) || w->width() <= 0) continue;
        // Inside a scrolled area only the area itself must fit.
        bool rolado = false;
        for (QWidget* p = w->parentWidget(); p && p != janela; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(p)) rolado = true;
        if (rolado) continue;
        const QString qual = rotulo + " > " + (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                         : w->objectName());
        const QRect r(w->mapTo(janela, QPoint(0, 0)), w->size());
        if (!area.contains(r)) achados << qual + QString(": fora da janela em %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        if (auto* s = qobject_cast<QScrollArea*>(w);
            s && s->horizontalScrollBar()->isVisible() && !qobject_cast<QAbstractItemView*>(w))
            achados << qual + QString(": barra de rolagem horizontal (conteúdo %1, visível %2)")
                                  .arg(s->widget() ? s->widget()->minimumSizeHint().width() : -1)
                                  .arg(s->viewport()->width());
        QString texto;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texto = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) texto = l->text();
        if (!texto.isEmpty() && w->width() < w->sizeHint().width())
            achados << qual + ": legenda \"" + texto + "\" cortada";
        // A picker box shows the name of the row picked, which cannot be scrolled by typing: the
        // name shows whole ("C ASSISTENCIA TECNICA" is the end of a longer name).
        if (auto* e = qobject_cast<CampoPesquisa*>(w); e && !e->text().isEmpty()) {
            QStyleOptionFrame opcao;
            opcao.initFrom(e);
            opcao.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, e) : 0;
            const QMargins m = e->textMargins();
            const int campo = e->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, e).width() - m.left() -
                              m.right() - 4;
            const int largura = e->fontMetrics().horizontalAdvance(e->displayText());
            if (largura > campo)
                achados << qual + ": texto \"" + e->displayText() + "\" cortado (" + QString::number(largura) + " em " +
                               QString::number(campo) + ")";
        }
        // A combo box shows its choice in the field beside its arrow: the choice fits there
        // ("DIARIA QUART" of "DIARIA QUARTO DUPLO" cannot be read).
        if (auto* c = qobject_cast<QComboBox*>(w); c && !c->currentText().isEmpty()) {
            QStyleOptionComboBox opcao;
            opcao.initFrom(c);
            opcao.editable = c->isEditable();
            const int campo = c->style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, c).width();
            const int largura = c->fontMetrics().horizontalAdvance(c->currentText());
            if (largura > campo)
                achados << qual + ": escolha \"" + c->currentText() + "\" cortada (" + QString::number(largura) + " em " +
                               QString::number(campo) + ")";
        }
    }
}

// Every page of the window's tabs, not only the one on screen.
void conferirCortesDasPaginas(QWidget* janela, const QString& rotulo, QStringList& achados)
{
    conferirCortes(janela, rotulo, achados);
    for (QTabWidget* abas : janela->findChildren<QTabWidget*>()) {
        if (abas->window() != janela || !abas->isVisibleTo(janela)) continue;
        const int antes = abas->currentIndex();
        for (int i = 0; i < abas->count(); ++i) {
            if (i == antes || !abas->isTabVisible(i) || !abas->isTabEnabled(i)) continue;
            abas->setCurrentIndex(i);
            QCoreApplication::processEvents();
            conferirCortes(janela, rotulo + " [" + abas->tabText(i) + "]", achados, abas->widget(i));
        }
        abas->setCurrentIndex(antes);
    }
}

void conferir(QWidget* janela, const QString& rotulo, Achados& a)
{
    if (!esperarGrades(janela)) a.falhas << rotulo + ": as linhas da grade não chegaram";
    conferirColunas(janela, rotulo, a.colunas);
    conferirTeclas(janela, rotulo, a.teclas);
    conferirTamanho(janela, rotulo, a.tamanhos);
    conferirCortesDasPaginas(janela, rotulo, a.cortes);
    conferirCaixasDinheiro(janela, rotulo, a.dinheiro);
    conferirCaixasData(janela, rotulo, a.datas);
    conferirTeclasSalvar(janela, rotulo, a.salvar);
}

Achados percorrer()
{
    Achados a;
    AmbientePasseio& amb = AmbientePasseio::obter();
    if (!amb.erro.isEmpty()) {
        a.falhas << amb.erro;
        return a;
    }
    amb.entrarComo(AmbientePasseio::kAdministrador);
    VigiaJanelas vigia;
    vigia.poupadas << amb.inicial.get();
    QString atual;
    vigia.conferir = [&](QWidget* w) { conferir(w, atual + " > " + w->metaObject()->className(), a); };
    // The main window's own keys come from the menu table.
    conferirTeclas(amb.inicial.get(), QStringLiteral("janela principal"), a.teclas);
    conferirTamanho(amb.inicial.get(), QStringLiteral("janela principal"), a.tamanhos);
    const QList<Abertura> lista = aberturas(a);
    if (lista.size() < 40) a.falhas << QString("só %1 janelas registradas").arg(lista.size());
    for (const Abertura& ab : lista) {
        atual = ab.rotulo;
        QPointer<QWidget> janela;
        try {
            janela = ganchosMenu().janela(ab.janela)(amb.inicial.get(), ab.predefinicoes, nullptr);
        } catch (const std::exception& e) {
            a.falhas << ab.rotulo + ": " + QString::fromUtf8(e.what());
            continue;
        }
        vigia.tratarPendentes();
        if (!janela) continue;
        vigia.poupadas << janela;
        janela->show();
        QCoreApplication::processEvents();
        vigia.tratarPendentes();
        if (janela && janela->isVisible()) {
            conferir(janela, ab.rotulo, a);
            for (const char* nome : {"btnCadastrar", "btnEditar"}) {
                auto* b = janela ? janela->findChild<QPushButton*>(nome) : nullptr;
                if (!b || !b->isVisible() || !b->isEnabled()) continue;
                atual = ab.rotulo + " [" + nome + "]";
                b->click();
                QCoreApplication::processEvents();
                vigia.tratarPendentes();
                atual = ab.rotulo;
            }
        }
        vigia.poupadas.removeAll(janela);
        if (!janela) continue;
        if (auto* d = qobject_cast<QDialog*>(janela.data()))
            d->reject();
        else
            janela->close();
        if (janela) janela->hide();
        QCoreApplication::processEvents();
        vigia.tratarPendentes();
        delete janela.data();
    }
    // And the dialogs of the main window's own commands (the logins, the set-up wizard, the
    // button editor), caught as they open.
    for (const char* acao : {"MenuLoginFuncionarioClick", "MenuLoginAdministradorClick", "MenuAssistenteClick",
                             "MenuPersonalizarBotoesClick"}) {
        atual = QString::fromLatin1(acao);
        vigia.limpar();
        if (const GanchosMenu::Acao executar = ganchosMenu().acao(acao)) executar();
        vigia.tratarPendentes();
        if (vigia.abertas.isEmpty()) a.falhas << atual + ": nada abriu";
    }
    amb.entrarComo(AmbientePasseio::kAdministrador);
    return a;
}

// Walked once per test program, whichever of the tests runs first.
const Achados& passeio()
{
    static const Achados a = percorrer();
    return a;
}

class PasseioJanelas : public ::testing::Test
{
protected:
    void SetUp() override { EXPECT_TRUE(passeio().falhas.isEmpty()) << passeio().falhas.join('\n').toStdString(); }
};
}

TEST_F(PasseioJanelas, ColunasVisiveisTemCampo)
{
    EXPECT_TRUE(passeio().colunas.isEmpty()) << passeio().colunas.join('\n').toStdString();
}

TEST_F(PasseioJanelas, TeclasNaoSeRepetem)
{
    EXPECT_TRUE(passeio().teclas.isEmpty()) << passeio().teclas.join('\n').toStdString();
}

TEST_F(PasseioJanelas, NadaForaDaJanelaNemLegendaCortada)
{
    EXPECT_TRUE(passeio().cortes.isEmpty()) << passeio().cortes.join('\n').toStdString();
}

TEST_F(PasseioJanelas, CaixasDeDinheiroRecusamLixo)
{
    EXPECT_TRUE(passeio().dinheiro.isEmpty()) << passeio().dinheiro.join('\n').toStdString();
}

TEST_F(PasseioJanelas, CaixasDeDataTomamADataDigitada)
{
    EXPECT_TRUE(passeio().datas.isEmpty()) << passeio().datas.join('\n').toStdString();
}

TEST_F(PasseioJanelas, TeclasDeSalvarSoSalvam)
{
    EXPECT_TRUE(passeio().salvar.isEmpty()) << passeio().salvar.join('\n').toStdString();
}

TEST_F(PasseioJanelas, CabemNaTelaMenor)
{
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(tela.size(), QSize(1366, 768)) << "o teste roda numa tela do menor tamanho atendido";
    EXPECT_TRUE(passeio().tamanhos.isEmpty()) << passeio().tamanhos.join('\n').toStdString();
}

