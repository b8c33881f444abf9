#include "schema/tabelas/funcaoVerificarTodosCamposSQLite.h"

#include "core/mensagens.h"
#include "schema/tabelas/dialetoSchema.h"

bool VerificarTodosCamposSQLite(QSqlDatabase db, const EscritorLog& log, QString* erro, QHash<QString, QSet<QString>>* lidas)
{
    // The catalogue is read once for the whole pass: on a complete database the pass sends
    // that one query and nothing else.
    QHash<QString, QSet<QString>> existentes;
    if (!lerColunasExistentes(db, &existentes, erro)) return false;
    if (lidas) *lidas = existentes;

    const DialetoSchema d = dialetoSchema(db);
    auto escrever = [&](const QString& linha) {
        if (log) log(linha);
    };

    for (const TabelaSchema& t : tabelasSchema()) {
        const auto it = existentes.constFind(t.nome);
        if (it == existentes.cend()) {
            // Adding its columns one by one to a table that does not exist would fail for
            // every column; the table is created whole instead.
            escrever("Tabela #" + t.nome + " não existe e será criada agora!");
            QSqlQuery q(db);
            QString falha;
            if (!executarSchema(q, comandoCriarTabela(t, d), {}, &falha))
                mensagens().avisar("AVISO 168: Não foi possível criar a tabela \"" + t.nome + "\". " + falha);
            continue;
        }
        for (const ColunaSchema& c : t.colunas) {
            if (it->contains(c.nome)) continue;
            escrever("Campo #" + c.nome + "@" + t.nome + " não existe e será criado agora!");
            QSqlQuery q(db);
            QString falha;
            if (!executarSchema(q, comandoAdicionarColuna(t.nome, c), {}, &falha))
                mensagens().avisar("AVISO 168: " + falha);
        }
    }
    return true;
}
