#include "vigiaJanelas.h"
#include "core/data/conexao/arquivoBanco.h"

#include "apps/quorvel/ligarJanelas.h"
#include "core/access/funcaoPermissoes.h"
#include "core/menu/comandosMenu.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/base/uPesquisaBase.h"
#include "core/windows/inicio/uInicial.h"
#include "core/records/modeloConsulta.h"
#include "platform/pastaPrograma.h"
#include "schema/tabelas/tabelasSchema.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QMenuBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>

VigiaJanelas::VigiaJanelas() { qApp->installEventFilter(this); }
VigiaJanelas::~VigiaJanelas() { qApp->removeEventFilter(this); }

void VigiaJanelas::limpar()
{
    abertas.clear();
    recusaramFechar.clear();
}

bool VigiaJanelas::eventFilter(QObject* o, QEvent* e)
{
    if ((e->type() != QEvent::Show && e->type() != QEvent::ShowToParent) || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
    for (const QPointer<QWidget>& p : poupadas)
        if (p == w) return false;
    if (e->type() == QEvent::ShowToParent) {
        // Its show has returned: now it may be closed.
        if (m_emExibicao.removeAll(w) > 0) QTimer::singleShot(0, this, [this] { tratarUma(); });
        return false;
    }
    abertas << QString::fromLatin1(w->metaObject()->className());
    m_pendentes << w;
    m_emExibicao << w;
    // Handled once the show has returned, from whatever event loop runs then (the dialog's own).
    QTimer::singleShot(0, this, [this] { tratarUma(); });
    return false;
}

// The last one shown first, one at a time, and never one still inside its show: a window that
// opens a dialog of its own while it is being shown (a picker asked for in its show handler)
// is inside its show until that dialog ends. Hidden then, before its own event loop has
// started, that loop would never end; it is closed once its show has returned.
bool VigiaJanelas::tratarUma()
{
    m_pendentes.removeAll(QPointer<QWidget>());
    for (qsizetype i = m_pendentes.size() - 1; i >= 0; --i) {
        QPointer<QWidget> w = m_pendentes.at(i);
        if (m_emExibicao.contains(w)) continue;
        m_pendentes.removeAt(i);
        if (w && w->isVisible()) {
            if (conferir) conferir(w);
            if (w) fechar(w);
        }
        if (!m_pendentes.isEmpty()) QTimer::singleShot(0, this, [this] { tratarUma(); });
        return true;
    }
    return false;
}

void VigiaJanelas::tratarPendentes()
{
    while (tratarUma()) {
    }
}

void VigiaJanelas::fechar(QWidget* w)
{
    QPointer<QWidget> janela(w);
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
    if (janela && janela->isVisible()) {
        recusaramFechar << QString::fromLatin1(janela->metaObject()->className());
        janela->hide();
    }
}

bool esperarGrades(QWidget* janela)
{
    if (auto* p = qobject_cast<TformPesquisaBase*>(janela)) p->esperarPrimeirasLinhas();
    const QList<TGradeConsulta*> grades = janela->findChildren<TGradeConsulta*>();
    // A deadline only so that a grid that never loads fails instead of stalling the run.
    return QTest::qWaitFor(
        [&grades] {
            for (TGradeConsulta* g : grades)
                if (g->modelo()->carregando()) return false;
            return true;
        },
        120000);
}

const QString AmbientePasseio::kAdministrador = QStringLiteral("d0a0d0a0d0a0d0a0d0a0d0a0d0a0d0a0");
const QString AmbientePasseio::kFuncionario = QStringLiteral("f0c0f0c0f0c0f0c0f0c0f0c0f0c0f0c0");
const QString AmbientePasseio::kEmpresa = QStringLiteral("E1");
const QString AmbientePasseio::kImovel = QStringLiteral("M1");
const QString AmbientePasseio::kCaixa = QStringLiteral("C1");

AmbientePasseio& AmbientePasseio::obter()
{
    // Never freed: the windows and the connection go with the process.
    static AmbientePasseio* a = new AmbientePasseio;
    return *a;
}

AmbientePasseio::AmbientePasseio()
{
    if (!montar() && erro.isEmpty()) erro = QStringLiteral("montagem interrompida");
}

void AmbientePasseio::entrarComo(const QString& pessoaId)
{
    {
        QMutexLocker l(&travaSessao());
        SessaoGlobal.usuarioId = pessoaId;
        SessaoGlobal.usuarioNome = pessoaId == kAdministrador ? QStringLiteral("DONO") : QStringLiteral("FUNCIONARIO");
        SessaoGlobal.empresaId = kEmpresa;
        SessaoGlobal.empresaNome = QStringLiteral("LOJA");
        SessaoGlobal.imovelId = kImovel;
        SessaoGlobal.imovelNome = QStringLiteral("LOJA CENTRO");
        SessaoGlobal.caixaId = kCaixa;
    }
    if (inicial) inicial->ocultarMenus();
}

bool AmbientePasseio::montar()
{
    pasta = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quorvel-passeio-XXXXXX");
    if (!pasta->isValid()) return false;
    definirPastaPrograma(pasta->path());
    SessaoGlobal.limpar();
    logAtivo = 0;
    msgs = std::make_unique<MensagensRoteirizadas>();
    msgs->tolerarTudo();

    const QString arquivo = pasta->path() + "/passeio.fdb";
    if (!QFile::copy(caminhoBinario("modelo.fdb"), arquivo)) {
        erro = "modelo.fdb não foi gerado pela compilação";
        return false;
    }
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ParametrosBanco p;
    p.arquivo = arquivo;
    p.senha = kSenhaAdministradorPadrao;
    definirEscritaForcada(p, false);
    formBanco().configurar(p);
    formBanco().definirArquivoNF(pasta->path() + "/nfdados.db");
    if (!formBanco().conectar(&erro)) return false;

    SessaoGlobal.firebaseLocalUID = kAdministrador;
    SessaoGlobal.firebaseEmail = QStringLiteral("dono@loja.test");
    entrarComo(kAdministrador);

    // One active row in every table, of the selected company and property; the employee beside
    // the owner. Names as long as a shop types them ("ASSISTENCIA TECNICA AURORA", "DIARIA QUARTO
    // DUPLO"), so that a box too narrow for them shows.
    const std::map<QString, QString> ids = {
        {"empresas", kEmpresa}, {"imoveis", kImovel}, {"pessoas", kAdministrador}, {"caixas", kCaixa}};
    QSqlDatabase db = formBanco().Banco();
    auto inserir = [&](const TabelaSchema& t, const QString& id) {
        QStringList colunas{"id"};
        QVariantList valores{id};
        QString nome = "CADASTRO DE TESTE " + t.nome.toUpper();
        if (const ColunaSchema* c = t.coluna("nome")) {
            const QRegularExpressionMatch tamanho = QRegularExpression("varchar\\((\\d+)\\)").match(c->tipo);
            if (tamanho.hasMatch()) nome = nome.left(tamanho.captured(1).toInt());
        }
        const std::pair<const char*, QVariant> extras[] = {
            {"status", 1}, {"empresaid", kEmpresa}, {"imovelid", kImovel}, {"nome", nome}};
        for (const auto& [coluna, valor] : extras)
            if (t.coluna(coluna)) {
                colunas << coluna;
                valores << valor;
            }
        // Links the table may not leave empty point at a row of their own.
        QSqlQuery obrigatorias(db);
        obrigatorias.prepare("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                             "AND RDB$NULL_FLAG = 1");
        obrigatorias.addBindValue(t.nome);
        if (obrigatorias.exec())
            while (obrigatorias.next()) {
                const QString coluna = obrigatorias.value(0).toString();
                if (colunas.contains(coluna)) continue;
                colunas << coluna;
                valores << (coluna.endsWith("id") ? QVariant(novoId()) : QVariant(0));
            }
        QSqlQuery q(db);
        bool ok = q.prepare("INSERT INTO \"" + t.nome + "\" (\"" + colunas.join("\", \"") + "\") VALUES ("
                            + QStringList(colunas.size(), "?").join(", ") + ")");
        for (const QVariant& v : valores) q.addBindValue(v);
        if (!ok || !q.exec()) erro = t.nome + ": " + q.lastError().text();
        return erro.isEmpty();
    };
    for (const TabelaSchema& t : tabelasSchema()) {
        if (!inserir(t, ids.count(t.nome) ? ids.at(t.nome) : novoId())) return false;
        if (t.nome == "pessoas" && !inserir(t, kFuncionario)) return false;
    }

    // Every right the permission editor grants, and those the menu's commands name, except the
    // ones that hide a module.
    for (const DefinicaoPermissao& d : tabelaPermissoes())
        if (!ocultaMenu(d.permissao) && !gravarPermissao(kFuncionario, d.permissao, true, &erro)) return false;
    for (const ComandoMenu& c : comandosMenu())
        if (!c.permissao.isEmpty() && !gravarPermissao(kFuncionario, c.permissao, true, &erro)) return false;

    // The desktop's opener is a stand-in that writes down what it was asked to open.
    QDir(pasta->path()).mkpath("abridor");
    arquivoUrls = pasta->path() + "/abridor/abertos.txt";
    QFile abridor(pasta->path() + "/abridor/xdg-open");
    if (!abridor.open(QIODevice::WriteOnly)) return false;
    abridor.write(QByteArray("#!/bin/sh\necho \"$@\" >> '") + arquivoUrls.toUtf8() + "'\n");
    abridor.close();
    abridor.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", (pasta->path() + "/abridor:").toUtf8() + qgetenv("PATH"));
    // The point-of-sale mode is this account's.
    if (!gravarINIString("Quorvel", "contasModoPDV", SessaoGlobal.firebaseEmail, "config-local.ini")) return false;

    // The walks close every window they open, now and then the last one shown.
    QApplication::setQuitOnLastWindowClosed(false);
    TformInicial::definirAcaoSaida([] {});
    TformInicial::definirEncerramento([](int) {});
    inicial = std::make_unique<TformInicial>();
    inicial->TimerComecarTudo()->stop();
    ligarJanelas(*inicial);
    inicial->show();
    if (!QTest::qWaitForWindowExposed(inicial.get())) {
        erro = "a janela principal não apareceu";
        return false;
    }
    // What the start-up does once somebody has logged in.
    inicial->centralWidget()->setEnabled(true);
    inicial->menuBar()->setEnabled(true);
    inicial->ocultarMenus();
    return true;
}
