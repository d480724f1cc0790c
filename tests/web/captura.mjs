// Makes the README's picture of plovek.html: the page with a graded case file computed.
//   PLOVEK_PAGINA=build/web/plovek.html node tests/web/captura.mjs CASO.toml SALIDA.png
import { readFileSync, renameSync } from 'node:fs';

import { abrirNavegador, abrirPagina, calcular, vacios } from './navegador.mjs';

const [caso, salida] = process.argv.slice(2);
if (!salida) {
    console.error('uso: PLOVEK_PAGINA=plovek.html node tests/web/captura.mjs CASO.toml SALIDA.png');
    process.exit(2);
}
const pedidos = [];
const browser = await abrirNavegador();
try {
    const page = await abrirPagina(browser.navegador, pedidos);
    await page.setViewport({ width: 1280, height: 1000 });
    await calcular(page, { ...vacios, caso: readFileSync(caso, 'utf8') });
    const error = await page.$eval('#error', (e) => e.textContent);
    if (error) throw new Error(`the case is refused: ${error}`);
    // What a person sees first: the form, the figures, the chart and the top of the table.
    await page.screenshot({ path: `${salida}.tmp.png`, clip: { x: 0, y: 0, width: 1280, height: 1000 } });
    renameSync(`${salida}.tmp.png`, salida);
} finally {
    await browser.cerrar();
}
