#pragma once
#include <QList>
#include <QString>

#include <optional>

// Window placements and grid layouts of the installation, in the folder "configs" of the
// program's folder. None of these routines fails loudly: a missing, corrupt or unwritable file
// leaves the window with its design layout, and saving answers false without stopping anyone.

// A window or grid name as the layout files use it: every digit and every "_" removed, so a
// second instance of a window ("formX_2") shares the first one's entries.
QString nomeSemDigitos(const QString& nome);

// Creates "configs" in the program's folder when missing; false when it cannot.
bool garantirPastaConfigs();

// --- Placement: configs/0config-forms.ini, one section per window.
QString arquivoPosicoesFormularios(); // relative to the program's folder

// The texts of the window's section as stored (empty when absent).
struct PosicaoGravada
{
    QString largura, altura, esquerda, topo, estado;
};
PosicaoGravada lerPosicaoGravada(const QString& janela);

// What to apply of a stored placement; each field is set only when it is to be applied.
struct PosicaoAplicavel
{
    std::optional<int> largura, altura, esquerda, topo;
    std::optional<bool> maximizada;
};
// Width is applied when above 800 and height when above 600 while limite is set (the design
// size stays for smaller stored sizes); left and top always, a negative edge becoming 0.
// Values are read in the order width, height, left, top: the first text that is not an
// integer stops the reading, and what came before stays.
PosicaoAplicavel posicaoAplicavel(const PosicaoGravada& gravada, bool limite);

// estado: "wsNormal", "wsMaximized", or empty to keep the stored one (a minimised window).
bool gravarPosicao(const QString& janela, int largura, int altura, int esquerda, int topo, const QString& estado);

// --- Column layout: configs/<version>1<window><grid>Columns.rpc. The program version is part
// of the name, so each version starts from the grid as designed. Our own format: JSON with the
// columns in display order.
struct LayoutColuna
{
    QString campo;
    QString titulo;
    int largura = 0;
    bool visivel = true;
};
QString arquivoLayoutColunas(const QString& janela, const QString& grade); // relative
bool gravarLayoutColunas(const QString& janela, const QString& grade, const QList<LayoutColuna>& colunas);
// nullopt when the file is missing or not a layout of ours.
std::optional<QList<LayoutColuna>> lerLayoutColunas(const QString& janela, const QString& grade);

// --- Shown and hidden columns chosen in a grid's title menu: configs/0<parent>colunas.ini,
// section = the grid's name, keys "coluna<i>" = "-1" shown, "0" hidden.
QString arquivoColunasVisiveis(const QString& pai); // relative
// "-1", "0", or whatever else is stored (empty when absent).
QString lerColunaVisivel(const QString& pai, const QString& grade, int indice);
bool gravarColunaVisivel(const QString& pai, const QString& grade, int indice, bool visivel);

// A column whose field name occurs in the required-fields text ("emissao, valor") cannot be
// hidden. A plain substring test without regard to case: "valor" also makes "val" required.
bool campoObrigatorio(const QString& campo, const QString& obrigatorios);
