#include "loja.h"

namespace orvex::admin {

namespace {

// The rows are made by the engine itself from a number series, so a million
// products take seconds instead of a million round trips. The bar code is
// "789" + the code in nine digits + its GS1 check digit ("789" weighs 40).
const QString insereSerie = QStringLiteral(R"(
WITH RECURSIVE serie(n) AS (
  SELECT CAST(? AS BIGINT) UNION ALL SELECT n + 1 FROM serie WHERE n < CAST(? AS BIGINT)
)
INSERT INTO produtos (codigo, ref, descricao, un, barra, marca, linha, ncm, custo, venda, qtde, minimo, medio)
SELECT n, 'R' || n,
  trim(substr('Arroz   Feijao  Cafe    Acucar  Oleo    Sabao   DetergenBiscoitoParafusoPrego   Tinta   Lampada Cabo    ',
              CAST((n % 13) * 8 + 1 AS INTEGER), 8)) || ' ' ||
  trim(substr('Tipo 1  IntegralPremium Extra   Branco  Preto   Azul    Grande  Inox    Fosco   USB     ',
              CAST(((n / 13) % 11) * 8 + 1 AS INTEGER), 8)) || ' ' || (n % 997) || 'g',
  'UN',
  '' || (7890000000000 + n * 10 +
    (10 - (40 + 3 * ((n / 100000000) % 10) + ((n / 10000000) % 10) + 3 * ((n / 1000000) % 10) + ((n / 100000) % 10)
              + 3 * ((n / 10000) % 10) + ((n / 1000) % 10) + 3 * ((n / 100) % 10) + ((n / 10) % 10) + 3 * (n % 10)) % 10) % 10),
  'Marca ' || (n % 50), 'Linha ' || (n % 20), '' || (10000000 + (n * 7919) % 89999999),
  1 + ((n * 7919) % 50000) / 100.0, round((1 + ((n * 7919) % 50000) / 100.0) * 1.45, 2), n % 500, 5, 40
FROM serie
)");

// Customers the same way, one for every ten products: a name made of a first
// name, a surname and the code, a document, a phone and a town.
const QString insereClientes = QStringLiteral(R"(
WITH RECURSIVE serie(n) AS (
  SELECT CAST(? AS BIGINT) UNION ALL SELECT n + 1 FROM serie WHERE n < CAST(? AS BIGINT)
)
INSERT INTO cliente (codigo, nome, endereco, bairro, cidade, uf, fone, cnpj, cliente)
SELECT n,
  trim(substr('Maria   Jose    Ana     Joao    Antonio Fabio   Carlos  Paulo   Pedro   Lucas   Luiz    Marcos  Juliana ',
              CAST((n % 13) * 8 + 1 AS INTEGER), 8)) || ' ' ||
  trim(substr('Silva   Santos  OliveiraSouza   Ribeiro FerreiraAlves   Pereira Lima    Gomes   Costa   ',
              CAST(((n / 13) % 11) * 8 + 1 AS INTEGER), 8)) || ' ' || n,
  'Rua ' || (n % 700) || ', ' || (n % 3000), 'Bairro ' || (n % 60), 'Cidade ' || (n % 300), 'RS',
  '(51) 9' || (10000000 + (n * 7919) % 89999999), '' || (10000000000 + n), TRUE
FROM serie
)");

// Runs a series insert for `quantidade` new rows of a table, a hundred
// thousand per statement, in one transaction, then moves the key past them.
bool geraSerie(const Banco &banco, const QString &tabela, const QString &sql, int quantidade, QString *erro,
               const std::function<void(int)> &progresso)
{
    auto maior = banco.consulta(QStringLiteral("SELECT COALESCE(MAX(codigo), 0) FROM %1").arg(tabela), {}, erro);
    if (!maior || !maior->next())
        return false;
    const qlonglong inicio = maior->value(0).toLongLong() + 1;
    if (inicio + quantidade > 999999999LL) {
        if (erro)
            *erro = QStringLiteral("os códigos passariam de nove dígitos");
        return false;
    }

    constexpr int porComando = 100000;
    Transacao t(banco);
    for (int feitos = 0; feitos < quantidade && t.ok();) {
        const int lote = std::min(porComando, quantidade - feitos);
        t.executa(sql, {inicio + feitos, inicio + feitos + lote - 1});
        feitos += lote;
        if (progresso && t.ok())
            progresso(feitos);
    }
    if (!t.commit()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    for (const QString &comando : banco.dialeto().avancaChave(*banco.esquema().tabela(tabela)))
        if (!banco.executa(comando, {}, erro))
            return false;
    return true;
}

} // namespace

bool geraCatalogo(const Banco &banco, int quantidade, QString *erro, const std::function<void(int)> &progresso)
{
    return geraSerie(banco, QStringLiteral("produtos"), insereSerie, quantidade, erro, progresso) &&
           geraSerie(banco, QStringLiteral("cliente"), insereClientes, quantidade / 10, erro, {});
}

} // namespace orvex::admin
