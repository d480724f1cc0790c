// plovek.html in a real browser: the results, the chart and the downloads of a case against the
// closed form and against plovek-estudio on the same case, refusals, and no network at all.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
    abrirNavegador, abrirPagina, calcular, descargas, esperar, estudioDe, estudioEn, pagina, resultados, vacios, vigilar,
} from './navegador.mjs';

const raiz = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const graduada = path.join(raiz, 'examples/cadena-graduada.toml');

let browser, page;
const pedidos = [];

before(async () => {
    browser = await abrirNavegador();
    page = await abrirPagina(browser.navegador, pedidos);
});
after(async () => {
    await browser?.cerrar();
});

// The table as the page should show it from the command's JSON object of the case.
function tablaDe(objeto) {
    return objeto.tension_pu.map((v, k) => [String(k + 1), v.toFixed(5), (100 * v).toFixed(2),
        objeto.tension_kv ? objeto.tension_kv[k].toFixed(3) : '']);
}

function assertMuestra(r, objeto) {
    assert.equal(r.error, '');
    assert.equal(r.eficiencia, `${(100 * objeto.eficiencia).toFixed(2)} %`);
    assert.match(r.masSolicitado, new RegExp(`\\b${objeto.mas_solicitado.aislador}$`));
    assert.deepEqual(r.filas, tablaDe(objeto));
}

describe('the textbook string of three insulators, m = 0.2', () => {
    test('shows the efficiency 78.05 % and the closed form sinh(k a) / sinh(n a)', async () => {
        await calcular(page, { ...vacios, aisladores: '3', C: '1', m: '0.2', unidad: 'pu' });
        const r = await resultados(page);
        assert.equal(r.error, '');
        assert.equal(r.eficiencia, '78.05 %');
        assert.match(r.masSolicitado, /\b3$/);
        const a = Math.acosh(1 + 0.2 / 2);
        const X = (k) => Math.sinh(k * a) / Math.sinh(3 * a);
        assert.deepEqual(r.filas, [1, 2, 3].map((k) => {
            const v = X(k) - X(k - 1);
            return [String(k), v.toFixed(5), (100 * v).toFixed(2), ''];
        }));
    });

    test('gives the same with CT = m C in picofarads, and kV with a tension', async () => {
        const comando = estudioDe(['--aisladores', '3', '--C', '40', '--CT', '8', '--kv', '19.05']);
        await calcular(page, { ...vacios, aisladores: '3', C: '40', CT: '8', unidad: 'pF', kv: '19.05' });
        const r = await resultados(page);
        assert.equal(r.eficiencia, '78.05 %');
        assertMuestra(r, JSON.parse(comando.json));
    });
});

describe('the fields as they change', () => {
    test('give the new results without the button', async () => {
        await calcular(page, { ...vacios, aisladores: '3', C: '1', m: '', unidad: 'pu' });
        assert.match((await resultados(page)).error, /^CT: falta CT \(o m\)$/);
        await page.type('#m', '0.2');
        await esperar(page);
        assert.equal((await resultados(page)).eficiencia, '78.05 %');
        await page.click('#aisladores', { clickCount: 3 });
        await page.keyboard.type('30');
        await esperar(page);
        const comando = estudioDe(['--aisladores', '30', '--C', '1', '--m', '0.2', '--unidad', 'pu']);
        assertMuestra(await resultados(page), JSON.parse(comando.json));
    });

    test('of a long string show the rows in view of the table, as the command computes them, at any scroll', async () => {
        const comando = JSON.parse(estudioDe(['--aisladores', '10001', '--C', '40', '--m', '0.01', '--kv', '220']).json);
        const esperadas = tablaDe(comando);
        await calcular(page, { ...vacios, aisladores: '10001', C: '40', m: '0.01', kv: '220' });
        const r = await resultados(page);
        assert.equal(r.eficiencia, `${(100 * comando.eficiencia).toFixed(2)} %`);
        assert.ok(r.filas.length > 5 && r.filas.length < 100, `${r.filas.length} rows drawn`);
        assert.deepEqual(r.filas, esperadas.slice(0, r.filas.length));
        for (const fraccion of [0.37, 1]) {
            await page.$eval('.marco-tabla', (m, f) => {
                m.scrollIntoView();
                m.scrollTop = f * (m.scrollHeight - m.clientHeight);
            }, fraccion);
            // The row at the middle of the frame is drawn: the rows follow the scroll.
            await page.waitForFunction(() => {
                const caja = document.querySelector('.marco-tabla').getBoundingClientRect();
                const fila = document.elementFromPoint(caja.x + caja.width / 2, caja.y + caja.height / 2)?.closest('tr');
                return fila && !fila.classList.contains('hueco') && fila.parentElement.tagName === 'TBODY';
            });
            const filas = (await resultados(page)).filas;
            const primera = Number(filas[0][0]) - 1;
            assert.ok(Math.abs(primera / 10001 - fraccion) < 0.01, `row ${primera + 1} drawn at ${fraccion}`);
            assert.deepEqual(filas, esperadas.slice(primera, primera + filas.length));
        }
        assert.equal((await resultados(page)).filas.at(-1)[0], '10001');
    });
});

describe('a graded case file', () => {
    test('in the text area gives what plovek-estudio --json gives for the same file', async () => {
        const comando = estudioDe([graduada]);
        await calcular(page, { ...vacios, caso: readFileSync(graduada, 'utf8') });
        assertMuestra(await resultados(page), JSON.parse(comando.json));
        assert.equal((await descargas(page)).json, comando.json);
    });

    test('takes its tension from #kv as --kv does', async () => {
        const comando = estudioDe([graduada, '--kv', '100']);
        await calcular(page, { ...vacios, caso: readFileSync(graduada, 'utf8'), kv: '100' });
        assertMuestra(await resultados(page), JSON.parse(comando.json));
        assert.equal((await descargas(page)).json, comando.json);
    });

    test('opened from disk is titled with its name, as the command titles it', async () => {
        const carpeta = mkdtempSync(path.join(tmpdir(), 'plovek-web-'));
        try {
            const archivo = path.join(carpeta, 'mi-cadena.toml');
            writeFileSync(archivo, 'aisladores = 5\nC = [30, 32, 35, 39, 44]\nCT = [2.5, 2.5, 3, 3]\nCC = 0.4\n');
            const comando = estudioDe([archivo]);
            await calcular(page, vacios);
            const elegir = await page.$('#abrir');
            await elegir.uploadFile(archivo);
            await page.waitForFunction(() => document.getElementById('descargar-json').hasAttribute('href'));
            await esperar(page);
            assert.equal(await page.$eval('#caso', (e) => e.value), readFileSync(archivo, 'utf8'));
            assertMuestra(await resultados(page), JSON.parse(comando.json));
            assert.equal((await descargas(page)).json, comando.json);
            assert.equal(JSON.parse(comando.json).titulo, 'mi-cadena');
        } finally {
            rmSync(carpeta, { recursive: true, force: true });
        }
    });
});

describe('the downloads and the chart', () => {
    const campos = { ...vacios, aisladores: '12', C: '40', CT: '3', CC: '0.5', unidad: 'pF', kv: '76.2' };
    const opciones = ['--aisladores', '12', '--C', '40', '--CT', '3', '--CC', '0.5', '--unidad', 'pF', '--kv', '76.2'];

    for (const [caso, llenar, argumentos] of [
        ['the fields', campos, opciones],
        ['a case file', { ...vacios, caso: readFileSync(graduada, 'utf8') }, [graduada]],
    ]) {
        test(`of ${caso} hold what --csv, --json and --svg write`, async () => {
            const comando = estudioDe(argumentos);
            await calcular(page, llenar);
            assert.deepEqual(await descargas(page), { csv: comando.csv, json: comando.json, svg: comando.svg });
            assert.deepEqual(await page.evaluate(() => ['csv', 'json', 'svg'].map(
                (f) => document.getElementById(`descargar-${f}`).href.split(':')[0])), ['blob', 'blob', 'blob']);
        });
    }

    test('the chart in the page is the document --svg writes', async () => {
        const comando = estudioDe(opciones);
        await calcular(page, campos);
        const iguales = await page.evaluate((svg) => {
            const enPagina = document.querySelector('#grafico > svg');
            const escrito = new DOMParser().parseFromString(svg, 'image/svg+xml').documentElement;
            // The page's copy says what it shows, for a screen reader.
            escrito.setAttribute('role', 'img');
            escrito.setAttribute('aria-label', enPagina.getAttribute('aria-label'));
            const serie = enPagina.querySelector('polyline.serie').getAttribute('points').split(' ').length;
            return { mismo: enPagina.isEqualNode(escrito), serie, svg: enPagina.namespaceURI };
        }, comando.svg);
        assert.deepEqual(iguales, { mismo: true, serie: 12, svg: 'http://www.w3.org/2000/svg' });
    });
});

// The engine of the page, called as the page's worker calls it, with the fields of a case.
function motor(entrada) {
    return page.evaluate((entrada) => new Promise((listo) => {
        const guion = `${document.getElementById('guion-trabajador').textContent}
            onmessage = async (e) => postMessage({ ...(await crearMotor()).calcular(e.data) });`;
        // The worker's script says when its engine has loaded: that message is not the answer.
        const trabajador = new Worker(URL.createObjectURL(new Blob([guion], { type: 'text/javascript' })));
        trabajador.onmessage = (e) => {
            if (e.data.tipo === 'listo') return;
            trabajador.terminate();
            listo(e.data);
        };
        trabajador.postMessage(entrada);
    }), entrada);
}

describe('the engine computes each study as the command does', () => {
    const nueve = { ...vacios, aisladores: '9', C: '40', m: '0.1', kv: '127' };
    const opciones = ['--aisladores', '9', '--C', '40', '--m', '0.1', '--kv', '127'];
    const filas = [
        [{ estudio: 'anillo' }, ['--anillo']],
        [{ estudio: 'anillo-parcial', K: '3' }, ['--anillo-parcial', '3']],
        [{ estudio: 'fallado', fallados: '9, 2' }, ['--fallado', '9', '--fallado', '2']],
        [{ estudio: 'aisladores-para', 'kv-max': '40', aisladores: '' }, ['--aisladores-para', '40']],
    ];
    for (const [campos, argumentos] of filas) {
        test(campos.estudio, async () => {
            const r = await motor({ ...nueve, ...campos });
            const sinAisladores = campos.aisladores === '' ? opciones.slice(2) : opciones;
            const comando = estudioDe([...sinAisladores, ...argumentos]);
            assert.equal(r.error, undefined);
            assert.equal(r.json, comando.json);
            assert.equal(r.csv, comando.csv);
            assert.equal(r.svg, comando.svg);
            const texto = estudioEn(tmpdir(), [...sinAisladores, ...argumentos]).salida;
            assert.ok(r.estudio.length > 0 && texto.includes(r.estudio), r.estudio);
        });
    }

    test('refuses what the study cannot take, naming the field', async () => {
        const rechazos = [
            [{ estudio: 'anillo-parcial', K: '9' }, 'anillo-parcial: K debe estar entre 1 y 8 (los nudos interiores), no 9', 'K'],
            [{ estudio: 'anillo-parcial', K: '1.5' }, 'K: espera el numero de nudos K (un numero entero desde 1), no "1.5"', 'K'],
            [{ estudio: 'fallado', fallados: '3, x' },
                'fallados: espera los aisladores en cortocircuito (numeros enteros desde 1, como 3, 5), no "3, x"', 'fallados'],
            [{ estudio: 'fallado', fallados: '3 3' }, 'fallado: el aislador 3 se da mas de una vez', 'fallados'],
            [{ estudio: 'aisladores-para', 'kv-max': '40', kv: '' },
                'aisladores-para: necesita la tension de la linea (kv o kv-linea)', 'kv'],
        ];
        for (const [campos, error, campo] of rechazos) {
            const r = await motor({ ...nueve, ...campos });
            assert.equal(r.error, error);
            assert.equal(r.campo, campo);
        }
    });
});

describe('a refused case', () => {
    const cerrado = (r) => ({ ...r, error: undefined });
    const vacio = { error: undefined, eficiencia: '', masSolicitado: '', filas: [], grafico: '', enlaces: [null, null, null] };

    test('with both m and CT clears the results and says why', async () => {
        await calcular(page, { ...vacios, aisladores: '3', C: '1', m: '0.2', unidad: 'pu' });
        assert.equal((await resultados(page)).eficiencia, '78.05 %');
        await calcular(page, { CT: '0.2' });
        const r = await resultados(page);
        assert.match(r.error, /^m: m y CT no pueden darse a la vez/);
        assert.deepEqual(cerrado(r), vacio);
        assert.equal(await page.$eval('#m', (e) => e.getAttribute('aria-invalid')), 'true');
    });

    for (const [que, texto] of [
        ['a negative CT in a case file', 'aisladores = 4\nC = 30\nCT = [2, -0.1, 2]\n'],
        ['a case file that is not TOML', 'aisladores = = 3\nC = 30\n'],
        ['an unknown key', 'aisladores = 3\nC = 30\nm = 0.1\nvoltaje = 3\n'],
    ]) {
        test(`with ${que} gives the command's message, and the next case is computed`, async () => {
            const carpeta = mkdtempSync(path.join(tmpdir(), 'plovek-web-'));
            try {
                writeFileSync(path.join(carpeta, 'caso.toml'), texto);
                const comando = estudioEn(carpeta, ['caso.toml']);
                assert.equal(comando.estado, 1);
                await calcular(page, { ...vacios, caso: readFileSync(graduada, 'utf8') });
                assert.notEqual((await resultados(page)).eficiencia, '');
                await calcular(page, { caso: texto });
                const r = await resultados(page);
                assert.equal(`plovek-estudio: ${r.error}\n`, comando.errores);
                assert.deepEqual(cerrado(r), vacio);
                await calcular(page, { ...vacios, aisladores: '3', C: '1', m: '0.2', unidad: 'pu' });
                assert.equal((await resultados(page)).eficiencia, '78.05 %');
            } finally {
                rmSync(carpeta, { recursive: true, force: true });
            }
        });
    }

    test('with a value that is not a number names the field and quotes the value as typed', async () => {
        await calcular(page, { ...vacios, aisladores: '3', C: '--1', m: '0.2', unidad: 'pu' });
        const r = await resultados(page);
        assert.equal(r.error, 'C: espera un numero, no "--1"');
        assert.deepEqual(cerrado(r), vacio);
    });

    test('with a tension that is not positive names the field', async () => {
        await calcular(page, { ...vacios, aisladores: '3', C: '1', m: '0.2', unidad: 'pu', kv: '-5' });
        const r = await resultados(page);
        assert.match(r.error, /^kv: espera una tension positiva en kV, no "-5"$/);
        assert.deepEqual(cerrado(r), vacio);
    });

    test('a tension in volts, in the field or in the case file, and a case with no finite solution are refused', async () => {
        await calcular(page, { ...vacios, aisladores: '3', C: '1', m: '0.2', unidad: 'pu', kv: '132000' });
        let r = await resultados(page);
        assert.equal(r.error, 'kv: debe ser a lo sumo 10000 kV (se da en kV, no en V), no 132000');
        assert.deepEqual(cerrado(r), vacio);
        await calcular(page, { ...vacios, caso: 'aisladores = 2\nC = 30\nCT = 3\ntension_kv = 132000\n' });
        r = await resultados(page);
        assert.match(r.error, /:4: tension_kv debe ser a lo sumo 10000 kV \(se da en kV, no en V\), no 132000$/);
        await calcular(page, { ...vacios, aisladores: '3', C: '1e308', CT: '1e308', CC: '1e308', unidad: 'pu' });
        r = await resultados(page);
        assert.equal(r.error, '');
        assert.equal(r.eficiencia, '83.33 %');
    });
});

test('the button stays disabled, with a message, when the engine cannot load', async () => {
    const otra = await browser.navegador.newPage();
    try {
        // The engine loads in the page's worker: a worker whose global has no WebAssembly.
        await otra.evaluateOnNewDocument(() => {
            const Trabajador = globalThis.Worker;
            globalThis.Worker = class extends Trabajador {
                constructor(url) {
                    const guion = document.getElementById('guion-trabajador').textContent;
                    super(URL.createObjectURL(new Blob(['delete self.WebAssembly;\n', guion])), { name: url });
                }
            };
        });
        await vigilar(otra, pedidos);
        await otra.goto(pagina());
        await otra.waitForFunction(() => document.getElementById('error').textContent !== '');
        assert.match(await otra.$eval('#error', (e) => e.textContent), /^No se pudo cargar el motor de/);
        assert.equal(await otra.$eval('#calcular', (e) => e.disabled), true);
    } finally {
        await otra.close();
    }
});

// Last, over everything the tests above made the page do.
test('the page asks for nothing but itself, its embedded engine and its own downloads', () => {
    assert.ok(pedidos.includes(pagina()), 'the page itself is among the requests seen');
    assert.deepEqual(pedidos.filter((url) => !/^(file|data|blob):/.test(url)), []);
    assert.deepEqual(page.fallos, []);
});
