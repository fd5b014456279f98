/*
 * Fills a test database with a fixed set of staff, services, payment methods, instalment plans and
 * customers. Every row goes through insere, which turns a failed insert into a fatal test failure
 * that carries the database's error text. Codes are given in array order, except for the plans,
 * whose codes are spelled out. JanelaComCadastro::SetUp opens a disposable SQLite database,
 * updates its schema and loads only the staff, services and customers. CadastroPorMotor::SetUp
 * builds on PorMotor's database and loads all five sets.
 */
#include "cadastro_teste.h"

#include "data/atualizacao.h"
#include "data/esquema.h"

namespace orvex::teste {

namespace {

// A fatal assertion here returns from insere only, so the caller's loop goes on with its next row.
void insere(const Banco &banco, const char *tabela, const Valores &valores)
{
    QString erro;
    ASSERT_TRUE(banco.insere(QString::fromLatin1(tabela), valores, &erro)) << erro.toStdString();
}

} // namespace

void cadastraFuncionarios(const Banco &banco)
{
    // The codes follow this array, 1 to 5, so the count of 5 in the loop must match its size.
    const char *const nomes[] = {"MARIA SILVA", "João Pedro", "JOANA", "José Carlos", "ana lúcia"};
    for (int i = 0; i < 5; ++i)
        insere(banco, "funcion", {{QStringLiteral("codigo"), i + 1}, {QStringLiteral("nome"), QString::fromUtf8(nomes[i])}});
    // Runs after the inserts because it finds its row by code; only staff member 3 gets a
    // password, a badge and a codenome.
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
    // Codes come from ++codigo, so the first service is 1 and the sixth is 6; 1150.5 is the only
    // value with cents.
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

void cadastraFormas(const Banco &banco)
{
    struct Forma {
        const char *descricao; // nullptr: NULL
        int evento;
        const char *atalho; // nullptr: NULL
    };
    const Forma formas[] = {{"DINHEIRO", 0, "D"}, {"CARTÃO CRÉDITO", 3, "c"}, {"CREDIÁRIO", 1, "R"},
                            {"PIX", 9, nullptr},  {nullptr, 6, "X"},          {"cheque", 0, "Q"}};
    // A null pointer becomes an empty QVariant, so the column is left without text, not given an
    // empty string.
    const auto texto = [](const char *t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
    int codigo = 0;
    for (const Forma &f : formas)
        insere(banco, "formas",
               {{QStringLiteral("codigo"), ++codigo}, {QStringLiteral("descricao"), texto(f.descricao)},
                {QStringLiteral("evento"), f.evento}, {QStringLiteral("atalho"), texto(f.atalho)}});
}

void cadastraParcelamentos(const Banco &banco)
{
    struct Plano {
        int codigo;
        const char *descricao;
        int parcelas, periodo, partida;
    };
    // Codes are explicit and inserted as 1, 3, 2, so a list that shows them as 1, 2, 3 has sorted
    // them.
    const Plano planos[] = {{1, "30/60/90", 3, 30, 30}, {3, "MENSAL 10X", 10, 30, 30}, {2, "ENTRADA + 30", 2, 30, 0}};
    for (const Plano &p : planos)
        insere(banco, "desdobra",
               {{QStringLiteral("codigo"), p.codigo}, {QStringLiteral("descricao"), QString::fromUtf8(p.descricao)},
                {QStringLiteral("parcelas"), p.parcelas}, {QStringLiteral("periodo"), p.periodo},
                {QStringLiteral("partida"), p.partida}});
}

void cadastraClientes(const Banco &banco)
{
    struct Cliente {
        const char *nome, *fantasia, *endereco, *bairro, *cidade, *uf, *fone, *email, *contato, *referencia, *cnpj,
            *pagina;
        bool cliente, fornecedor, alerta;
    };
    const Cliente clientes[] = {
        {"CONSUMIDOR FINAL", "", "", "", "", "", "", "", "", "", "", "", false, false, false},
        {"MARIA DAS GRAÇAS SILVA", "ARMARINHO GRAÇA", "AV. PAES DE BARROS", "MOOCA", "SÃO PAULO", "SP",
         "(11) 3333-4444", "maria@armarinho.com.br", "", "", "123.456.789-09", "", true, false, false},
        {"JOSÉ CARLOS PEREIRA", "PADARIA PÃO QUENTE", "RUA DAS FLORES", "CENTRO", "CAMPINAS", "SP", "(19) 98888-7777",
         "contato@paoquente.com.br", "", "", "11.222.333/0001-81", "www.paoquente.com.br", true, true, true},
        {"JOANA D'ARC LIMA", "100% NATURAL", "RUA XV", "GONZAGA", "SANTOS", "SP", "(13) 3222-0000",
         "joana_lima@natural.com.br", "PEDRO HENRIQUE", "", "987.654.321-00", "", false, true, false},
        {"ANTÔNIO SOUZA", "1000 SABORES", "AV. SETE DE SETEMBRO", "BATEL", "CURITIBA", "PR", "(41) 3555-1111",
         "joanaxlima@sabores.com.br", "", "PERTO DA IGREJA", "", "", true, false, false},
    };
    int codigo = 0;
    for (const Cliente &c : clientes) {
        Valores valores{{QStringLiteral("codigo"), ++codigo}};
        const std::pair<const char *, const char *> textos[] = {
            {"nome", c.nome},     {"fantasia", c.fantasia}, {"endereco", c.endereco},     {"bairro", c.bairro},
            {"cidade", c.cidade}, {"uf", c.uf},             {"fone", c.fone},             {"email", c.email},
            {"contato", c.contato}, {"referencia", c.referencia}, {"cnpj", c.cnpj},      {"pagina", c.pagina}};
        // Only strings whose first character is not zero are added, so customer 1 is inserted with
        // just its code and name, and empty fields stay unset.
        for (const auto &[coluna, texto] : textos)
            if (*texto)
                valores.append({QString::fromLatin1(coluna), QString::fromUtf8(texto)});
        // A false flag adds no column, so the row keeps the column's default rather than an
        // explicit false.
        for (const auto &[coluna, marcado] : {std::pair{"cliente", c.cliente}, std::pair{"fornecedor", c.fornecedor},
                                              std::pair{"alerta", c.alerta}})
            if (marcado)
                valores.append({QString::fromLatin1(coluna), true});
        insere(banco, "cliente", valores);
    }
    // Both contacts take code 3, which ties them to JOSÉ CARLOS PEREIRA, and share one phone
    // number.
    for (const char *nome : {"ZECA PEREIRA", "ANA PEREIRA"})
        insere(banco, "cliente1", {{QStringLiteral("codigo"), 3}, {QStringLiteral("nome"), QString::fromLatin1(nome)},
                                   {QStringLiteral("telefone"), QStringLiteral("(19) 3232-1010")}});
}

void JanelaComCadastro::SetUp()
{
    // Stops before anything else if the disposable database could not be made, and shows why.
    ASSERT_TRUE(descartavel.ok()) << descartavel.erro().toStdString();
    banco = std::make_unique<Banco>(esquemaLoja());
    QString erro;
    ASSERT_TRUE(banco->abre(descartavel.conexao(), true, &erro)) << erro.toStdString();
    // The schema update comes before any insert, because the cadastra functions write into its
    // tables.
    ASSERT_TRUE(atualizaEsquema(*banco, &erro)) << erro.toStdString();
    cadastraFuncionarios(*banco);
    cadastraServicos(*banco);
    cadastraClientes(*banco);
}

void CadastroPorMotor::SetUp()
{
    // Returns without inserting when the engine is skipped or its database failed to open.
    PorMotor::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    cadastraFuncionarios(*banco);
    cadastraServicos(*banco);
    cadastraClientes(*banco);
    cadastraFormas(*banco);
    cadastraParcelamentos(*banco);
}

} // namespace orvex::teste
