#pragma once
#include <QSqlDatabase>
#include <QString>

// What must hold before a sale's invoice can be issued, checked without windows: each check
// answers the first thing that stops the document, with the message the operator reads and
// what he can open to mend it; the windows show the message and open the register.

struct FalhaPrerequisito
{
    enum class Correcao {
        Nenhuma,
        Item,       // the item register of itemid
        Pessoa,     // the person register of pessoaid
        Instalador, // the emitter installer
    };
    QString mensagem; // empty: the check passed
    Correcao correcao = Correcao::Nenhuma;
    QString id;
    bool ok() const { return mensagem.isEmpty(); }
};

// The NFC-e ceiling: a total above it must go as an NF-e.
inline constexpr double kLimiteNFCe = 9999.00;
inline constexpr int kTipoComercioNFCe = 0; // only a sale may go as an NFC-e

// Every active line of the sale (ingredient consumption lines aside) must be covered by an
// active CFOP rule of the operation for that destination (interno 1 inside the issuer's state,
// 0 outside): by CSOSN for an issuer of the Simples Nacional side (CRT 1, 2, 4), by CST for
// CRT 3. The message names every uncovered line, each paragraph ending in two line breaks;
// without an issuer's CRT nothing is read and the message says to register the issuer.
bool funcaoValidarOperacao(QSqlDatabase db, int interno, const QString& comercioid, const QString& operacaoid,
                           QString* mensagemValidacao);

// The first line whose product lacks NCM, ICMS origin, CSOSN or CST (in that order). A missing
// CST is mended at once for every product ("00"), though this attempt still fails; a missing
// NCM offers the item register.
// A line without a product register (a stay's lodging line whose tariff names no item, a line
// typed without register) is refused first: nothing on it could fill the invoice's codes.
FalhaPrerequisito funcaoValidarProdutos(QSqlDatabase db, const QString& comercioid);
QString mensagemLinhaSemCadastro(const QString& descricao);
// A line of a service item without a valid NCM: labour goes on the municipality's service
// invoice, which this system does not issue; the sale's goods can still go on their own invoice.
QString mensagemLinhaDeServico(const QString& descricao);

// A line whose CST carries a tax benefit (20, 30, 40, 41, 50, 70, 90) needs its benefit code.
FalhaPrerequisito funcaoValidarBeneficioFiscal(QSqlDatabase db, const QString& comercioid);

// The NFC-e checks after the operation was picked, in order: the operation stored on the sale
// (stamped), its CFOP rules, the ceiling, the issuer, the emitter program, the CSC, the
// products. tipo is the sale's type: anything but a sale is refused.
FalhaPrerequisito verificarPrerequisitosNFCe(QSqlDatabase db, const QString& comercioid, const QString& operacaoid);

// The recipient of a document as the sale names it: the person and the address the document
// would carry.
struct DestinatarioNota
{
    bool existe = false; // the sale names an active person
    QString pessoaid, docfin, fone1, indiedest, docid, logradouro, numero, bairro, municipio, uf;
};
// What the document does with its recipient, decided in one place for the window's checks,
// the assembly and the shared emission alike: an NF-e needs the complete address (refused at
// the first gap, in the register's order, with the person register to mend it); an NFC-e
// carries the consumer's CPF or CNPJ and, without a delivery, the address only when it can go
// out valid (with its municipality's code), else none; an NFC-e with a delivery needs a valid
// address too.
struct DecisaoDestinatario
{
    FalhaPrerequisito falha;
    bool comEndereco = false; // the address goes into the document
    int cMun = 0;             // its municipality's code, when it goes
};
// An NF-e to a buyer abroad (exterior) carries the address as registered.
DecisaoDestinatario decidirDestinatario(const DestinatarioNota& d, int modelo, bool entrega = false, bool exterior = false);

// The NF-e recipient: a person with an active address holding what the recipient group needs
// (decidirDestinatario on the person as registered), and a phone, which the register asks of
// an invoiced person. The first gap, in the register's order; the person register mends it.
FalhaPrerequisito funcaoValidarDestinatario(QSqlDatabase db, const QString& pessoaid);
// An operation whose destination is automatic (iddest 0) decides it by the recipient's state:
// without that state the document would go out as within the state by guess, so it is refused.
FalhaPrerequisito funcaoValidarDestinoAutomatico(QSqlDatabase db, const QString& operacaoid, const QString& ufDestinatario,
                                                 const QString& pessoaid = {});
// The message of that refusal (the assembly refuses the same document).
QString mensagemDestinoSemUF();

// 1 when the recipient's state is the issuer's (or the recipient has none), 0 otherwise;
// both compared trimmed and in upper case.
int destinoInterno(const QString& ufDestinatario);

// The issuer is registered (its CNPJ/CPF is set) / the emitter's CSC token is set.
bool emitenteCadastrado();
bool tokenCSCInformado();

// Every active price of an active item without NCM, one paragraph each, in item-name order;
// empty when all have one.
QString validarCadastrosProdutos(QSqlDatabase db, QString* erro = nullptr);
