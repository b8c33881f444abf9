#pragma once
// What the steps of the migration share: the two connections, the row copy and the value
// conversions. Only the migration's own units include it.
#include "sync/migracao/funcaoMigracaoLegado.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace migracao {

// A failure that ends what it happens in: a row inside a row's guard, otherwise the step and
// the run.
class Erro : public std::runtime_error
{
public:
    explicit Erro(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    const QString& texto() const { return m_texto; }

private:
    QString m_texto;
};

// A quoted legacy identifier (legacy names are upper case, so quoting changes nothing for them).
QString nome(const QString& identificador);
QString agoraTexto();

// Values of a legacy row. A column the row lacks throws, naming it; null reads as empty text, 0,
// or a null date.
QString texto(const QSqlRecord& l, const QString& coluna);
double numero(const QSqlRecord& l, const QString& coluna);
int inteiro(const QSqlRecord& l, const QString& coluna);
QVariant dataHora(const QSqlRecord& l, const QString& coluna);
QVariant data(const QSqlRecord& l, const QString& coluna);
// The text of a column the row may lack (an association column whose pair did not run): empty.
QString textoSeHouver(const QSqlRecord& l, const QString& coluna);
// The text of a code as the database gives it: integers without separators, texts without their
// trailing blanks; empty for null.
QString textoCodigo(const QVariant& v);

// One table copied into one target table.
struct Copia
{
    QString tabela;                // the legacy name in the lines
    QString destino;               // target table
    QString prefixoErro;           // "Erro Insert X: "
    bool falhaNoResultado = false; // the failure line goes to the result list
    bool carimbo = true;           // stamp dataupdate and sincronizado
};
enum class Desfecho { Existia, Inserida, Falhou };

class Contexto
{
public:
    explicit Contexto(const OpcoesMigracao& o) : opcoes(o) {}
    const OpcoesMigracao& opcoes;
    QSqlDatabase origem;
    QSqlDatabase destino;
    QString empresaDestinoId;

    void log(const QString& t) const;
    void erro(const QString& t) const;
    bool marcada(const QString& tabela) const;

    // Every row of a legacy selection, read before anything else is done on it; throws.
    QList<QSqlRecord> ler(const QString& sql, const QVariantList& valores = {}) const;
    // The same on the target connection.
    QList<QSqlRecord> lerDestino(const QString& sql, const QVariantList& valores = {}) const;
    void executarOrigem(const QString& sql, const QVariantList& valores = {}) const;
    bool existeOrigem(const QString& tabela) const;
    bool colunaExisteOrigem(const QString& tabela, const QString& coluna) const;
    // Is there a target row with that id? Throws when the look-up fails.
    bool existeDestino(const QString& tabela, const QString& id) const;

    // The common row copy: look-up by id, the warning line, else the insert of mapear()'s
    // columns (id, empresaid and the stamp added here), then depois() (a detail of the row),
    // then the success line. A failure in mapear or in the insert costs only this row.
    Desfecho copiar(const Copia& c, const QString& id, const QString& rotulo,
                    const std::function<QVariantMap()>& mapear, bool comEmpresa,
                    const std::function<void()>& depois = {}, const QString& idMostrado = {}) const;

    // The settlement entry of a paid legacy record (receivable, payable, monthly fee).
    void registrarQuitacao(const QString& contaId, const QString& pessoaId, int operacao, double valor,
                           const QVariant& emissao, const QVariant& vencimento) const;
};

// The steps, in the units named after their legacy tables.
void zEMPRESA(Contexto& c);
void zFORNECEDORES(Contexto& c);
void zFUNCIONARIOS(Contexto& c);
void zCLIENTES(Contexto& c);
void zPRODUTOS(Contexto& c);
void zPRODUTOS_PRECOS(Contexto& c);
void zCATEGORIAS(Contexto& c);
void zLOCAIS_PRODUCAO(Contexto& c);
void zORCAMENTOS(Contexto& c);
void zPEDIDOS(Contexto& c);
void zCAIXA(Contexto& c);
void zRECEBER(Contexto& c);
void zPAGAR(Contexto& c);
void zFIADOS(Contexto& c);
void zESTOQUE(Contexto& c);
void zCOMPRAS(Contexto& c);
void zCOMANDAS(Contexto& c);
void zORDENS_SERVICO(Contexto& c);
void zALUNOS(Contexto& c);
void zCURSOS(Contexto& c);
void zMATRICULAS(Contexto& c);
void zMENSALIDADES(Contexto& c);
void zFINANCEIRO(Contexto& c);

// A detail table that its step reads after the main one and that the legacy database lacks:
// reported and skipped, the rest goes on.
bool detalheExiste(const Contexto& c, const QString& principal, const QString& detalhe);

} // namespace migracao
