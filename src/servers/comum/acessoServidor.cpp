#include "servers/comum/acessoServidor.h"

#include "core/data/conexao/uBanco.h"

const QStringList& permissoesMovel()
{
    static const QStringList lista{"Enviar Pedido do Móvel",
                                   "Receber Valores A Vista do Móvel",
                                   "Receber Valores A Prazo do Móvel",
                                   "Alterar Status para PRODUZIDO",
                                   "Alterar Status para ENTREGUE",
                                   "Consultar Todas Entregas",
                                   "Alterar Status da Entrega",
                                   "Assumir Entrega",
                                   "Abrir Caixas",
                                   "Fechar Caixas",
                                   "Fechar Caixas com Vendas Pendentes",
                                   "Cadastrar Lançamentos Financeiros",
                                   "Editar Lançamentos Financeiros",
                                   "Pesquisar Lançamentos Financeiros",
                                   "Remover Item Adicionado",
                                   "Cancelar Negociação",
                                   "Excluir Lançamentos Financeiros",
                                   "Cadastrar Itens"};
    return lista;
}

SituacaoPessoa situacaoPessoaServidor(const QString& pessoaId, QString* erro)
{
    if (pessoaId.isEmpty()) return SituacaoPessoa::Inativa;
    QVariantList linha;
    QString motivo;
    if (!formBanco().linhaPreparada(QStringLiteral("SELECT \"status\" FROM \"pessoas\" WHERE \"id\" = ?"), {pessoaId}, &linha, &motivo)) {
        if (erro) *erro = motivo.trimmed().isEmpty() ? formBanco().ultimoErro() : motivo;
        return SituacaoPessoa::Falhou;
    }
    return !linha.isEmpty() && linha.first().toInt() == 1 ? SituacaoPessoa::Ativa : SituacaoPessoa::Inativa;
}

QString mensagemAcessoEncerrado()
{
    return QStringLiteral("Seu acesso foi encerrado: o cadastro está inativo ou a empresa do servidor mudou. Faça o login novamente.");
}
