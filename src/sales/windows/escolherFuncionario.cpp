/*
 * Runs the people search under a permission filter and returns the picked id.
 */
#include "sales/windows/escolherFuncionario.h"

#include "core/windows/base/campos/camposFormulario.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"

namespace {
class PesquisaFuncionarios : public TformPessoasPesquisa
{
public:
    PesquisaFuncionarios(QWidget* pai, const QString& titulo)
        : TformPessoasPesquisa(pai)
    {
        // Left filled, the base window's register title would replace the one set next.
        tituloCadastro.clear();
        setWindowTitle(titulo);
        filtroPermissao = QStringLiteral("*");
    }
};
}

QString escolherFuncionario(QWidget* pai, const QString& titulo)
{
    PesquisaFuncionarios p(pai, titulo);
    return escolherNaPesquisa<PesquisaFuncionarios>(p);
}
