// Every window the desktop program registers, opened the way its menu commands open it, on a
// database with one row in each table, together with the record windows its "Cadastrar" and
// "Editar" open and the dialogs it opens on its own while showing. Each test walks them all
// and lists what one rule finds wrong, window by window.
#include "core/ganchos.h"
#include "core/menu/comandosMenu.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/funcaoUUID.h"
#include "core/windows/base/funcaoPosicoesFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/base/uPesquisaBase.h"
#include "core/windows/comandosProprios.h"
#include "core/windows/uInicial.h"
#include "finance/windows/ganchosFinanceiro.h"
#include "registers/windows/janelasCadastros.h"
#include "registers/windows/uComplementosPesquisa.h"
#include "sales/windows/janelasVendas.h"
#include "sales/windows/uComerciosLancamento.h"
#include "core/data/funcaoConfiguracoes.h"
#include "schema/tabelasSchema.h"
#include "schema/windows/uVerificarCamposSQLite.h"
#include "support/fixtures.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

namespace {
struct Abertura
{
    QString janela;
    QVariantMap predefinicoes;
    QString rotulo;
};

using Conferir = std::function<void(QWidget* janela, const QString& rotulo)>;

class JanelasRegistradas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        msgs->tolerarTudo();
        limparGanchos();
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.usuarioNome = "DONO";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        SessaoGlobal.imovelId = "M1";
        SessaoGlobal.imovelNome = "LOJA CENTRO";
        umaLinhaPorTabela();
        TformInicial::definirAcaoSaida([] {});
        TformInicial::definirEncerramento([](int) {});
        inicial = std::make_unique<TformInicial>();
        inicial->TimerComecarTudo()->stop();
        // What the program registers at start (its main), in the same order.
        registrarJanelasComplementos();
        registrarJanelasCadastros();
        registrarJanelasFinanceiro();
        registrarComandosProprios(inicial.get());
        registrarJanelasVendas();
        ganchos().menu.registrarJanela("TformVerificarCamposSQLite", [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
            return new TformVerificarCamposSQLite(pai);
        });
        inicial->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(inicial.get()));
    }
    void TearDown() override
    {
        inicial.reset();
        TformInicial::definirAcaoSaida({});
        TformInicial::definirEncerramento({});
        limparGanchos();
        BancoModeloFixture::TearDown();
    }

    // One active row in every table, of the selected company and property.
    void umaLinhaPorTabela()
    {
        const std::map<QString, QString> ids = {{"empresas", "E1"}, {"imoveis", "M1"}, {"pessoas", "dono"}, {"caixas", "C1"}};
        for (const TabelaSchema& t : tabelasSchema()) {
            QStringList colunas{"id"};
            QVariantList valores{ids.count(t.nome) ? ids.at(t.nome) : novoId()};
            const std::pair<const char*, QVariant> extras[] = {
                {"status", 1}, {"empresaid", "E1"}, {"imovelid", "M1"}, {"nome", "TESTE " + t.nome.toUpper()}};
            for (const auto& [coluna, valor] : extras)
                if (t.coluna(coluna)) {
                    colunas << coluna;
                    valores << valor;
                }
            QStringList marcas(colunas.size(), "?");
            QSqlQuery q(banco());
            ASSERT_TRUE(q.prepare("INSERT INTO \"" + t.nome + "\" (\"" + colunas.join("\", \"") + "\") VALUES (" +
                                  marcas.join(", ") + ")"))
                << t.nome.toStdString();
            for (const QVariant& v : valores) q.addBindValue(v);
            ASSERT_TRUE(q.exec()) << t.nome.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }

    // Each registered window once per set of presets its commands give it; one no command
    // opens, without presets.
    QList<Abertura> aberturas() const
    {
        QList<Abertura> r;
        QSet<QString> vistas;
        QSet<QString> comComando;
        for (const ComandoMenu& c : comandosMenu()) {
            if (c.janela.isEmpty() || !ganchos().menu.janela(c.janela)) continue;
            comComando << c.janela;
            const QString chave =
                c.janela + QJsonDocument::fromVariant(c.predefinicoes).toJson(QJsonDocument::Compact);
            if (vistas.contains(chave)) continue;
            vistas << chave;
            r << Abertura{c.janela, c.predefinicoes, c.item + " (" + c.janela + ")"};
        }
        // The windows registered for other openers than the menu (a search window's menu, the
        // point-of-sale screen).
        for (const char* nome : {"TformComandasPesquisa", "TformComerciosRelatorioComissoes", "TformRoboPDV"}) {
            EXPECT_TRUE(ganchos().menu.janela(nome)) << nome;
            if (!comComando.contains(nome) && ganchos().menu.janela(nome)) r << Abertura{nome, {}, nome};
        }
        return r;
    }

    // Rows on their way to the window's grids are waited for.
    static void esperarCarregada(QWidget* janela)
    {
        if (auto* p = qobject_cast<TformPesquisaBase*>(janela)) p->esperarPrimeirasLinhas();
        QElapsedTimer t;
        t.start();
        auto carregando = [janela] {
            for (TGradeConsulta* g : janela->findChildren<TGradeConsulta*>())
                if (g->modelo()->carregando()) return true;
            return false;
        };
        do QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (carregando() && t.elapsed() < 10000);
    }

    // While acao runs, every modal dialog or menu that opens above janela is checked and closed.
    static void fecharOsQueAbrirem(QWidget* janela, const QString& rotulo, const Conferir& conferir,
                                   const std::function<void()>& acao)
    {
        QTimer vigia;
        vigia.setInterval(20);
        QPointer<QWidget> base(janela);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                menu->close();
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == base.data()) return;
            esperarCarregada(modal);
            conferir(modal, rotulo + " > " + modal->metaObject()->className());
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else
                modal->close();
        });
        vigia.start();
        acao();
        QCoreApplication::processEvents();
    }

    static void clicarSeHouver(QWidget* janela, const char* botao)
    {
        auto* b = janela->findChild<QPushButton*>(botao);
        if (b && b->isVisible() && b->isEnabled()) b->click();
    }

    // Opens every window, checks it, then the windows its register buttons open, and closes it.
    void percorrer(const Conferir& conferir)
    {
        const QList<Abertura> lista = aberturas();
        ASSERT_GT(lista.size(), 30);
        for (const Abertura& a : lista) {
            SCOPED_TRACE(a.rotulo.toStdString());
            QPointer<QWidget> janela;
            try {
                janela = ganchos().menu.janela(a.janela)(inicial.get(), a.predefinicoes, nullptr);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            if (!janela) continue;
            fecharOsQueAbrirem(janela, a.rotulo, conferir, [&] {
                janela->show();
                esperarCarregada(janela);
            });
            if (janela && janela->isVisible()) {
                conferir(janela, a.rotulo);
                for (const char* botao : {"btnCadastrar", "btnEditar"})
                    fecharOsQueAbrirem(janela, a.rotulo + " [" + botao + "]", conferir,
                                       [&] { if (janela) clicarSeHouver(janela, botao); });
            }
            if (!janela) continue;
            if (auto* d = qobject_cast<QDialog*>(janela.data()))
                d->reject();
            else
                janela->close();
            delete janela.data();
        }
    }

    std::unique_ptr<TformInicial> inicial;
};

QString nomeGrade(TGradeConsulta* g) { return g->objectName().isEmpty() ? QStringLiteral("grade") : g->objectName(); }

// The window a shortcut or action belongs to (a menu is a window of its own, but its keys are
// those of the window it drops from).
QWidget* janelaDona(QObject* o)
{
    for (; o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && !qobject_cast<QMenu*>(w)) return w;
    return nullptr;
}
}

// Every column a grid shows has a field in its rows: a name the query does not give (or gives
// in another case, as Firebird gives unquoted aliases) would leave the column blank for ever.
TEST_F(JanelasRegistradas, ColunasVisiveisTemCampo)
{
    QStringList faltas;
    percorrer([&](QWidget* janela, const QString& rotulo) {
        for (TGradeConsulta* g : janela->findChildren<TGradeConsulta*>()) {
            if (g->window() != janela) continue;
            const ModeloConsulta* m = g->modelo();
            if (!m->aberto()) continue;
            for (int c = 0; c < m->colunas().size(); ++c)
                if (!g->isColumnHidden(c) && m->indiceCampo(m->colunas()[c].campo) < 0)
                    faltas << rotulo + ": " + nomeGrade(g) + "." + m->colunas()[c].campo;
        }
    });
    EXPECT_TRUE(faltas.isEmpty()) << faltas.join('\n').toStdString();
}

// One key, one action: two window keys (or menu entries) of one window on the same key make
// Qt fire neither.
TEST_F(JanelasRegistradas, TeclasNaoSeRepetem)
{
    QStringList repetidas;
    percorrer([&](QWidget* janela, const QString& rotulo) {
        QMap<QString, QStringList> donos;
        for (QShortcut* s : janela->findChildren<QShortcut*>()) {
            if (janelaDona(s) != janela || s->context() == Qt::WidgetShortcut) continue;
            for (const QKeySequence& k : s->keys()) donos[k.toString()] << "atalho";
        }
        for (QAction* a : janela->findChildren<QAction*>()) {
            if (janelaDona(a) != janela || a->associatedObjects().isEmpty() || a->shortcutContext() == Qt::WidgetShortcut)
                continue;
            for (const QKeySequence& k : a->shortcuts()) donos[k.toString()] << "\"" + a->text() + "\"";
        }
        for (auto i = donos.cbegin(); i != donos.cend(); ++i)
            if (i.value().size() > 1) repetidas << rotulo + ": " + i.key() + " em " + i.value().join(", ");
    });
    EXPECT_TRUE(repetidas.isEmpty()) << repetidas.join('\n').toStdString();
}

// Every window fits the smallest screen served (1366 x 768, less a taskbar and a title bar):
// it opens no larger than that, may be made that small, and stays on the screen.
TEST_F(JanelasRegistradas, CabemNaTelaMenor)
{
    const QSize maximo = tamanhoMaximoJanela();
    QStringList grandes;
    percorrer([&](QWidget* janela, const QString& rotulo) {
        const QSize aberta = janela->size();
        const QSize minimo = janela->minimumSize().expandedTo(janela->minimumSizeHint());
        if (aberta.width() > maximo.width() || aberta.height() > maximo.height())
            grandes << QString("%1: abre com %2x%3").arg(rotulo).arg(aberta.width()).arg(aberta.height());
        if (minimo.width() > maximo.width() || minimo.height() > maximo.height())
            grandes << QString("%1: mínimo %2x%3").arg(rotulo).arg(minimo.width()).arg(minimo.height());
        const QRect tela = janela->screen()->availableGeometry();
        if (tela.width() >= 1366 && !tela.contains(janela->frameGeometry()))
            grandes << QString("%1: fora da tela em %2,%3 %4x%5")
                           .arg(rotulo)
                           .arg(janela->frameGeometry().x())
                           .arg(janela->frameGeometry().y())
                           .arg(janela->frameGeometry().width())
                           .arg(janela->frameGeometry().height());
    });
    EXPECT_TRUE(grandes.isEmpty()) << grandes.join('\n').toStdString();
}

// The payment dialog grows by the PIX code once the amount is known: placed low on the screen
// (where a stored placement may put it), it moves up and keeps its buttons on the screen.
TEST_F(JanelasRegistradas, PagamentoPixFicaNaTela)
{
    ASSERT_TRUE(gravarConfiguracao("formCarneschavepix", "loja@exemplo.com", "*"));
    ASSERT_TRUE(gravarConfiguracao("formCarnesNome", "LOJA", "*"));
    ASSERT_TRUE(gravarConfiguracao("formCarnesCidade", "MACEIO", "*"));
    SessaoGlobal.caixaId = "C1";
    TformComerciosLancamento d(inicial.get());
    d.comercioid = "V1";
    d.formadepagamento = "PIX";
    d.operacao = 1;
    d.categoria = "VENDAS PIX";
    d.edValor->setText("80");
    const QRect livre = inicial->screen()->availableGeometry();
    d.move(livre.left() + 100, livre.bottom() - 250);
    d.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(d.qrcodepix->isHidden());
    EXPECT_TRUE(livre.contains(d.frameGeometry())) << d.frameGeometry().y() << " + " << d.frameGeometry().height();
    EXPECT_LE(d.height(), tamanhoMaximoJanela().height());
    d.reject();
}
