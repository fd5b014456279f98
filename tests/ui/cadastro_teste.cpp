#include "cadastro_teste.h"

#include "data/atualizacao.h"
#include "data/esquema.h"

namespace orvex::teste {

namespace {

void insere(const Banco &banco, const char *tabela, const Valores &valores)
{
    QString erro;
    ASSERT_TRUE(banco.insere(QString::fromLatin1(tabela), valores, &erro)) << erro.toStdString();
}

} // namespace

void cadastraFuncionarios(const Banco &banco)
{
    const char *const nomes[] = {"MARIA SILVA", "João Pedro", "JOANA", "José Carlos", "ana lúcia"};
    for (int i = 0; i < 5; ++i)
        insere(banco, "funcion", {{QStringLiteral("codigo"), i + 1}, {QStringLiteral("nome"), QString::fromUtf8(nomes[i])}});
    ASSERT_TRUE(banco.executa(QStringLiteral("UPDATE funcion SET senha = ?, id = ?, codenome = ? WHERE codigo = 3"),
                              {QStringLiteral("1234"), QStringLiteral("5600000000013"), QStringLiteral("JOANA")}));
}

void cadastraServicos(const Banco &banco)
{
    struct Servico {
        const char *descricao;
        double valor;
        const char *grupo;
        const char *subgrupo;
    };
    const Servico servicos[] = {
        {"CORTE DE CABELO", 35, "CABELEIREIRO", "MASCULINO"},  {"Corte infantil", 25, "CABELEIREIRO", "INFANTIL"},
        {"ESCOVA PROGRESSIVA", 120, "CABELEIREIRO", "FEMININO"}, {"Manicure", 20, "ESTÉTICA", "MÃOS"},
        {"INSTALAÇÃO DE AR", 1150.5, "TÉCNICO", "REFRIGERAÇÃO"}, {"Pedicure", 25, "ESTÉTICA", "PÉS"},
    };
    int codigo = 0;
    for (const Servico &s : servicos)
        insere(banco, "servicos",
               {{QStringLiteral("codigo"), ++codigo}, {QStringLiteral("descricao"), QString::fromUtf8(s.descricao)},
                {QStringLiteral("valor"), s.valor}, {QStringLiteral("grupo"), QString::fromUtf8(s.grupo)},
                {QStringLiteral("subgrupo"), QString::fromUtf8(s.subgrupo)}});
}

void JanelaComCadastro::SetUp()
{
    ASSERT_TRUE(descartavel.ok()) << descartavel.erro().toStdString();
    banco = std::make_unique<Banco>(esquemaLoja());
    QString erro;
    ASSERT_TRUE(banco->abre(descartavel.conexao(), true, &erro)) << erro.toStdString();
    ASSERT_TRUE(atualizaEsquema(*banco, &erro)) << erro.toStdString();
    cadastraFuncionarios(*banco);
    cadastraServicos(*banco);
}

} // namespace orvex::teste
