#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Imports of plain lists: names of people, categories (or category and item pairs) and items
// in one of five layouts, typed, pasted or loaded from a text file. Each routine reports line
// by line; numbering starts at 1.

// The encodings a loaded list may come in, told apart by the file's bytes: a byte-order mark
// for UTF-8 and both UTF-16 orders; else valid UTF-8; else Windows-1252 when a byte of its
// 0x80-0x9F letters is present, ISO-8859-1 otherwise.
enum class CodificacaoTexto { Utf8ComBom, Utf8, Utf16LE, Utf16BE, Windows1252, Latin1 };
CodificacaoTexto detectarCodificacao(const QByteArray& bytes);
QString decodificarTexto(const QByteArray& bytes, CodificacaoTexto codificacao);
// The file's text in whatever of those encodings it came; false with the message the list
// shows ("Erro: O caminho: ... não existe no seu computador!", or the read error).
bool lerArquivoLista(const QString& caminho, QString* texto, QString* erro, CodificacaoTexto* codificacao = nullptr);
// Writes the list as UTF-8; false with the message for the result memo.
bool salvarArquivoLista(const QString& caminho, const QString& texto, QString* erro);

// People by name only: each line upper-cased, cut to 99 characters, becomes a person (nome
// and apelido) unless a person has that name or nickname, case ignored. confirmar asks the
// question before anything is written. Answers the result lines; erro when nothing ran.
struct ResultadoLista
{
    QStringList avisos;
    QStringList sucessos;
    bool executado = false;
    QString erro;
};
ResultadoLista importarListaPessoas(const QString& texto, const QString& tabela);

// Categories of the chosen type (register) or category and item pairs (associate).
ResultadoLista cadastrarListaCategorias(const QString& texto, const QString& tipo);
ResultadoLista associarListaCategorias(const QString& texto);

// The five item layouts: how many TABs a line holds and where name and prices are.
struct LeiauteLista
{
    const char* legenda;
    int tabulacoes;
    int colunaNome;    // 0-based
    int colunaCompra;  // -1: "0"
    int colunaVenda;   // -1: "0"
    bool barras;       // column 0 is the barcode
    bool fiscal;       // NCM, CEST, CSOSN in columns 4-6
    const char* cabecalho;
};
const QList<LeiauteLista>& leiautesListaItens();
inline constexpr int kLeiautePadraoItens = 2;

// A price column: R, $ and S (either case) and blanks dropped, points made commas, then read
// as a regional number.
bool lerPrecoLista(const QString& texto, double* valor);

// The check of "Validar Lista": the AVISOS memo's lines and whether the list is valid.
struct ValidacaoLista
{
    bool valida = false;
    bool examinada = false; // the list had lines
    QStringList avisos;
};
ValidacaoLista validarListaItens(const QString& texto, int leiaute);

// Item types of the drop-down ("PRODUTOS" ...): item tipo, -1 for an unknown text.
const QStringList& tiposListaItens();
int tipoItemDaLista(const QString& texto);

// Validates, then inserts every item not already named so with one price "PADRÃO".
ResultadoLista importarListaItens(const QString& texto, int leiaute, const QString& tipoTexto,
                                  const QString& categoriaNome);
// The names of the categories of the item type's category type (any company, any status).
QStringList categoriasDoTipoLista(const QString& tipoTexto);
