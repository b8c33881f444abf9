#pragma once
#include "core/data/filtroSQL.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The point-of-sale screen's sale: its header, the lines and entries it shows, its money, the
// register states and the key map, and the two ways of finishing. The screen only adds the
// keyboard and the panels; lines, payments and the finish itself go through the same sale
// routines as the sale window, so a sale closed at the counter stores what it would anywhere.

// The register's states ("caixaStatus").
inline constexpr const char* kCaixaLivre = "livre";
inline constexpr const char* kCaixaOcupado = "ocupado";
inline constexpr const char* kCaixaFechando = "fechando";

inline constexpr const char* kIdentificacaoPDV = "VENDA PDV";


// Inserts the header of a new point-of-sale sale with that id: "VENDA PDV", tipo 0, open,
// origem "DESKTOP-PDV", zero amounts, the selected company and property, the logged employee,
// opened now, and kept as this workstation's sale in progress (funcaoVendaEmAndamento). False
// with the database's text in erro (nothing written).
bool pdvNovaVenda(const QString& comercioId, QString* erro = nullptr);

// The lines the screen shows (active, ingredient consumption left out, in order of entry, each
// with the item of its price as "itemid") and the entries of the sale (removed ones left out),
// with the names of their kind and state.
ConsultaSQL pdvConsultaItens(const QString& comercioId);
// The fields of pdvConsultaItens's rows, in its order.
QStringList pdvCamposItens();
ConsultaSQL pdvConsultaLancamentos(const QString& comercioId);

// The sale's money as the screen shows it, from the stored lines and entries. With gravar an
// open sale's subtotal and total are stored too (one write, none when they are stored so
// already); a scan only shows them, since every step that goes on from the lines (payments,
// the finish) stores them first. A closed sale keeps its amounts.
struct TotaisPDV
{
    bool existe = false;
    int tipo = 0;
    int status = 0;
    double subtotal = 0;
    double desconto = 0;
    double acrescimo = 0;
    double servico = 0;
    double frete = 0;
    double total = 0;
    double totallancado = 0;
    int linhas = 0; // shown lines
    QString pessoaid;
    QString chavenfe;
    double restante() const;
};
TotaisPDV pdvCalcularTotais(const QString& comercioId, bool gravar = true, bool* ok = nullptr, QString* erro = nullptr);
// The money of the header pdvNovaVenda has just written (an open sale with nothing on it),
// known without reading it back.
TotaisPDV pdvTotaisNovaVenda();

// What the amounts typed into the totals boxes store on an open sale, with its total, in one
// transaction (stamped); false with erro.
bool pdvGravarAjustes(const QString& comercioId, double desconto, double acrescimo, double servico, double frete,
                      QString* erro = nullptr);

// The sale's customer (empty clears it, and the contact with it), stamped; false with erro.
bool pdvGravarCliente(const QString& comercioId, const QString& pessoaId, QString* erro = nullptr);

// Key map. Actions in the order the screen runs them for one key in one state.
enum class AcaoPDV {
    FecharTela,    // Esc on a busy register: the sale stays open
    Voltar,        // back from the payment page
    AlternarAuto,  // "Incluir Automaticamente [F1]"
    CarregarVenda, // a free register becomes busy (the header is written)
    AdicionarItem, // the item search, then the line dialog
    FocarCodigo,
    Receber, // to the payment page (only with shown lines)
    Dinheiro,
    Pix,
    Credito,
    Debito,
    POS,
    TEF,
    Parcelas,
    FinalizarNFCe,
    Finalizar,
    EscolherCliente, // "Cliente [F9]" on the payment page
};

// The actions of a key in a state: unpaid is total > settled, quitado total ≤ settled with a
// total above 0, temLinhas whether "Receber" will take the register to the payment page (the
// F4 key goes on to the debit payment there).
QList<AcaoPDV> pdvAcoesTecla(int tecla, const QString& caixaStatus, double total, double totallancado, bool temLinhas);

// The finish refusals of the buttons, before the finish's own checks; empty when it may go on.
QString pdvRecusaFinalizar(const TotaisPDV& t);
// The checks before an invoice (conferirNotaFiscal) on the screen's money.
QString pdvRecusaNFCe(const TotaisPDV& t);

// "Finalizar com NFCe": the checks of the button and the fiscal checks
// (ganchosVendas().prepararNotaFiscal), then the finish (finalizarComercio, which checks
// everything before writing anything); only a finished sale goes to the fiscal emission
// (ganchosVendas().emitirNotaFiscal, model 65). True when the sale then holds an access key,
// so the register can be freed. Without the fiscal documents nothing is finished.
bool pdvFinalizarNFCe(QWidget* pai, const QString& comercioId, const OpcoesFinalizar& opcoes = {});

// Whether the NFC-e finish exists in this installation.
bool pdvNFCeDisponivel();
// Whether the sale was finished and its invoice is still pending (refused or failed).
bool pdvNotaPendente(const QString& comercioId);
