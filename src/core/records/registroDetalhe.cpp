#include "core/records/registroDetalhe.h"

#include "core/data/filtroSQL.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/codigos/funcaoUUID.h"

#include <QSqlError>
#include <QSqlQuery>

RegistroFilho::RegistroFilho(const QString& tabela, const QString& colunaChave, const QVariantMap& filtros,
                             const QVariantMap& padroes)
    : m_registro(tabela)
    , m_colunaChave(colunaChave)
    , m_filtros(filtros)
    , m_padroes(padroes)
{
}

bool RegistroFilho::abrir(const QSqlDatabase& db, const QString& mestreId, QString* erro)
{
    const QString tabela = m_registro.tabela();
    if (!identificadorValido(tabela)) {
        if (erro) *erro = "Nome de tabela inválido: " + tabela;
        return false;
    }
    FiltroSQL f;
    f.igual(m_colunaChave, mestreId);
    for (auto it = m_filtros.cbegin(); it != m_filtros.cend(); ++it) f.igual(it.key(), it.value());
    if (!f.valido()) {
        if (erro) *erro = f.erro();
        return false;
    }
    const ConsultaSQL c = f.montar("SELECT \"id\" FROM \"" + tabela + "\"", QStringLiteral(" ORDER BY \"id\""));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(c.texto);
    for (const QVariant& v : c.valores) q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    const QString id = q.next() ? q.value(0).toString() : novoId();
    q.finish();
    QVariantMap novos = m_padroes;
    for (auto it = m_filtros.cbegin(); it != m_filtros.cend(); ++it) novos.insert(it.key(), it.value());
    novos.insert(m_colunaChave, mestreId);
    return m_registro.abrirParaEdicao(db, id, novos, erro);
}

bool gravarMestreDetalhe(const QSqlDatabase& db, RegistroBuffer& mestre, const QList<RegistroFilho*>& filhos,
                         QString* erro, const std::function<bool(QSqlDatabase&, QString*)>& depois)
{
    // Copies to go back to: a post that succeeded inside the transaction moved its buffer on to
    // values that the rollback takes away again.
    const RegistroBuffer mestreAntes = mestre;
    QList<RegistroBuffer> filhosAntes;
    for (RegistroFilho* f : filhos) filhosAntes << f->registro();

    const auto voltar = [&] {
        mestre = mestreAntes;
        for (int i = 0; i < filhos.size(); ++i) filhos[i]->registro() = filhosAntes[i];
    };
    const bool ok = Transacao{}.executar(
        db,
        [&](QSqlDatabase& t, QString* e) {
            // Run again after a conflict, from the buffers as they came.
            voltar();
            if (!mestre.gravar(t, e)) return false;
            for (RegistroFilho* f : filhos) {
                if (f->registro().estado() == RegistroBuffer::Estado::Fechado) continue;
                // A child started before the main row had its final id follows it; a child
                // without a key column hangs on another child (an ingredient of a price) and
                // keeps its own keys.
                if (!f->colunaChave().isEmpty() && f->registro().valor(f->colunaChave()).toString() != mestre.id())
                    f->registro().definir(f->colunaChave(), mestre.id());
                if (!f->registro().gravar(t, e)) return false;
            }
            return !depois || depois(t, e);
        },
        erro);
    if (ok) return true;
    voltar();
    return false;
}
