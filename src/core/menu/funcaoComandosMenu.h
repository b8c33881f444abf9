#pragma once
#include "core/data/conexao/uBanco.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// Main-menu commands that do work of their own (the others only open a window). Each is a
// plain function for the menu table to call on the GUI thread; they talk to the user through
// mensagens().

// "Realizar Copia Offline dos Seus Dados...": a backup of the open database by the Firebird
// backup tool (a plain copy of a live database file can be torn). escolherArquivo is the save
// dialog: given the default name and the filter, it answers the chosen path (empty: cancelled).
QString nomePadraoCopiaOffline(const QDate& dia); // "quorvel_backup_yyyy_mm_dd"
QString filtroCopiaOffline(const QString& versao);
// The backup itself; never overwrites: an existing destino fails. A failed run leaves no file.
bool copiarBancoOffline(const ParametrosBanco& banco, const QString& destino, QString* erro = nullptr);
void MenuExportarCopiaOfflineClick(const std::function<QString(const QString& nomePadrao, const QString& filtro)>& escolherArquivo);

// The three clean-ups of "Otimização": they remove old rows already in the cloud from the
// database of this PC only. A client PC's database is the shop's shared one, so there they are
// refused. Kept always: open documents and online orders still waiting, open receivables and
// payables, entries a settlement points to and the settlements of entries still kept, and
// every row not yet uploaded. Each runs in one transaction.
enum class LimpezaLocal { Negociacoes, Estoques, Financeiro };

// Whether the database is one this PC serves itself (embedded, or its own server).
bool bancoServidoPorEstePC(const ParametrosBanco& banco);

struct PassoLimpeza
{
    int removidos = 0;
    QString texto; // what follows the count in the message
};
// Runs the clean-up on this thread's main connection. hoje sets the financial limit (one
// month before today's start). False, with the reason and nothing deleted, on any failure or
// when the database is not this PC's own.
bool executarLimpezaLocal(LimpezaLocal limpeza, const QDate& hoje, QList<PassoLimpeza>* passos, QString* erro = nullptr);
void MenuLimparHistoricoNegociacoesClick();
void LimparHistoricoEstoquesNestaMaquinaClick();
void LimparLancamentosFinanceirosNestaMaquinaClick();

// "Modo PDV...": the accounts of config-local.ini [Quorvel] contasModoPDV (comma-separated
// e-mail addresses; blanks around them and letter case do not matter; empty: nobody).
bool contaPermitidaModoPDV(const QString& email, const QString& lista);
// True when the logged account may use it; then abrirTela shows the item and the screen.
bool ModoPDVClick(const std::function<void()>& abrirTela);

// "Vendas pelo Smartphone ou Tablet...", once a company is selected: brings the window of the
// order-tab server running from the programs' folder forward (it shows the web app's address
// and its QR code), or starts the server with its window shown.
enum class ResultadoServidorComandas { Iniciado, Mostrado, SemEmpresa, NaoEncontrado, FalhaAoIniciar };
QString caminhoServidorComandas();
// Tests point the command at a folder of their own instead of the one beside the programs,
// where the real server is installed; an empty folder goes back to that one.
void definirPastaServidorComandas(const QString& pasta);
ResultadoServidorComandas MenuVendasSmartphoneTabletClick();

// The web pages of the help menu, and opening them in the desktop's browser.
QString urlVerificarAtualizacoes(const QString& versao);
QString urlSuporteRemoto();
QString urlVideosAjuda(); // sets sistemaVideosAjuda when empty
QString urlSiteSistema();
void VerificarAtualizacoesClick();
void SuporteRemotoClick();
void VideosAjudaClick();
void SiteSistemaClick();
void MenuExportarMaisInformacoesClick();
