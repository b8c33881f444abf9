#pragma once
#include "core/data/filtroSQL.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The farm register (animais): a row is one animal, a generic batch that stands for animals
// without rows of their own, or a group whose members point to it through loteid. Handlings
// (vaccination, weighing...) are task rows (tarefas) with the animal's id in animalid.

inline constexpr int kAnimalUnico = 0;
inline constexpr int kAnimalGenerico = 1;
inline constexpr int kAnimalGrupo = 2;

inline constexpr int kSexoIndefinido = 0;
inline constexpr int kSexoMacho = 1;
inline constexpr int kSexoFemea = 2;

inline constexpr int kAnimalAtivo = 1;
inline constexpr int kAnimalVendido = 2;
inline constexpr int kAnimalAbatido = 3;
inline constexpr int kAnimalDesaparecido = 4;
inline constexpr int kAnimalRemovido = -1;

inline constexpr int kManejoPendente = 0;
inline constexpr int kManejoConcluido = 1;
inline constexpr int kManejoCancelado = -1;

// The lists shown when the register holds no categories of that kind.
const QStringList& especiesPadrao();
const QStringList& racasPadrao();
const QStringList& manejosPadrao();

// A new animal: the selected company, sex undefined, active.
QVariantMap valoresNovoAnimal(const QString& empresaId);

enum class CampoAnimal { Nenhum, Empresa, Especie, Nome };
struct RecusaAnimal
{
    QString mensagem;
    CampoAnimal campo = CampoAnimal::Nenhum;
    bool recusada() const { return campo != CampoAnimal::Nenhum; }
};
// The save's checks in their order: a company, a species, a name.
RecusaAnimal validarAnimal(const QString& empresaid, const QString& especie, const QString& nome);

// Which of the record's tabs a row of that kind and sex shows: the breeding dates for a
// single female, the members for a group.
struct AbasAnimal
{
    bool matriz = false;
    bool individuos = false;
};
AbasAnimal abasAnimal(int sexo, int tipolote);

// The members of a group, by name.
ConsultaSQL consultaMembrosLote(const QString& loteId);
// The animal's handlings that are not cancelled, newest start first, with statusnome.
ConsultaSQL consultaManejosAnimal(const QString& animalId);
// The sale-document lines that name the animal, with the document's opening and closing.
ConsultaSQL consultaProducaoAnimal(const QString& animalId);
// The entries linked to the animal, with the columns of the entries search.
ConsultaSQL consultaLancamentosAnimal(const QString& animalId);

// The animal's money: credits and debits of its active entries. A cancelled or removed entry
// moved no money, so it is left out. temCredito/temDebito: whether any such entry exists.
struct SaldoAnimal
{
    double credito = 0;
    double debito = 0;
    bool temCredito = false;
    bool temDebito = false;
    double diferenca() const;
};
// Nothing when the animal's row is not stored (or the read failed: erro set).
std::optional<SaldoAnimal> saldoAnimal(const QSqlDatabase& db, const QString& animalId, QString* erro = nullptr);
// "Crédito: R$ 10,00 | Débito: R$ 2,00 | Diferença: R$ 8,00"; a side without entries is empty;
// "Não calculado!" without a stored row.
QString textoSaldoAnimal(const std::optional<SaldoAnimal>& saldo);
inline const QString kSaldoAnimalInicial = QStringLiteral("Crédito: R$ 0,00 | Débito: R$ 0,00 | Diferença: R$ 0,00");

// Links the entry to the animal (an empty id unlinks it), stamped.
bool vincularLancamentoAnimal(const QSqlDatabase& db, const QString& lancamentoId, const QString& animalId,
                              QString* erro = nullptr);
// Puts the animal in the group (an empty id takes it out), stamped.
bool definirLoteAnimal(const QSqlDatabase& db, const QString& animalId, const QString& loteId, QString* erro = nullptr);

// A new handling of the animal: every moment now, no weight, pending.
QVariantMap valoresNovoManejo(const QString& animalId, const QDateTime& agora);

// What the animal search lists.
struct FiltroAnimais
{
    QString empresaId;             // its own and the shared rows; empty: every company's
    std::optional<int> tipolote;   // none: every kind
    QString especie, raca;         // found in (when not blank)
    std::optional<int> sexo;       // none: both
    std::optional<int> status;     // none: every status but removed
    QString texto;                 // in the name or notes, or the whole code
};
// Every column of the animals plus maenome and painome, by name.
ConsultaSQL consultaAnimais(const FiltroAnimais& f);

// The batch generator: numbered single animals made members of a group.
inline constexpr int kLimiteLoteAnimais = 100;
enum class CampoLote { Nenhum, Nome, Inicial, Final };
struct RecusaLote
{
    QString mensagem;
    CampoLote campo = CampoLote::Nenhum;
    bool recusada() const { return campo != CampoLote::Nenhum; }
};
// The generator's checks in their order; the numbers as typed (digits only).
RecusaLote validarLoteAnimais(const QString& nome, const QString& inicial, const QString& final);
// Makes or refreshes the members numbered inicial..final of the group: the member whose code
// is the number (as decimal text) is updated, else a new one is inserted; each takes the
// group's data, the code, "<nome> <n>". All of it in one transaction: a failure stores none.
// Answers how many members were written; nothing with erro on failure.
std::optional<int> gerarLoteAnimais(const QSqlDatabase& db, const QString& loteId, const QString& nome, int inicial,
                                    int final, QString* erro = nullptr);
