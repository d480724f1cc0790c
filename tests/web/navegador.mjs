// What the browser tests of plovek.html share: headless Chromium with the page opened from disk,
// the form filled as a person fills it, and the command plovek-estudio run on the same case.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

function requerido(nombre) {
    const valor = process.env[nombre];
    if (!valor) throw new Error(`${nombre} must name the file to test (make test-web sets it)`);
    return valor;
}

// The page under test, as a file: URL.
export const pagina = () => pathToFileURL(path.resolve(requerido('PLOVEK_PAGINA'))).href;
const estudio = () => path.resolve(requerido('PLOVEK_ESTUDIO'));

function chromium() {
    if (process.env.PLOVEK_CHROMIUM) return process.env.PLOVEK_CHROMIUM;
    const encontrado = spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim();
    if (!encontrado) throw new Error('chromium is not on PATH: set PLOVEK_CHROMIUM or run bash tools/setup build web');
    return encontrado;
}

// A fresh browser profile each time; the sandbox only where the browser may use one.
export async function abrirNavegador() {
    const perfil = mkdtempSync(path.join(tmpdir(), 'plovek-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
        '--no-first-run', `--user-data-dir=${perfil}`];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const navegador = await puppeteer.launch({ executablePath: chromium(), headless: true, args });
    return {
        navegador,
        async cerrar() {
            await navegador.close();
            rmSync(perfil, { recursive: true, force: true });
        },
    };
}

// Every URL the page asks for is kept in `pedidos`; one that is not on this machine is stopped
// before it leaves.
export async function vigilar(page, pedidos) {
    await page.setRequestInterception(true);
    page.on('request', (pedido) => {
        pedidos.push(pedido.url());
        if (/^(file|data|blob):/.test(pedido.url())) pedido.continue();
        else pedido.abort();
    });
}

// The page opened from disk and watched, once its engine has loaded.
export async function abrirPagina(navegador, pedidos) {
    const page = await navegador.newPage();
    const fallos = [];
    await vigilar(page, pedidos);
    page.on('pageerror', (error) => fallos.push(error.message));
    page.fallos = fallos;
    await page.goto(pagina());
    await page.waitForSelector('#calcular:not([disabled])');
    return page;
}

// Waits until the engine has no calculation under way (#estado empty).
export async function esperar(page) {
    await page.waitForFunction(() => document.getElementById('estado').textContent === '');
}

// Fills the fields as typed (an id absent from `valores` is left as it is), presses Calcular
// and waits for its results.
export async function calcular(page, valores) {
    await page.evaluate((valores) => {
        for (const [id, valor] of Object.entries(valores)) {
            const campo = document.getElementById(id);
            campo.value = valor;
            campo.dispatchEvent(new Event('input', { bubbles: true }));
        }
    }, valores);
    await page.click('#calcular');
    await esperar(page);
}

// The fields of the simple case emptied, the case file's text area too, and no study.
export const vacios = {
    aisladores: '', C: '', m: '', CT: '', CC: '', G: '', frecuencia: '', unidad: 'pF', kv: '', 'kv-linea': '', caso: '',
    estudio: 'ninguno',
};

// What the page shows of its results.
export function resultados(page) {
    return page.evaluate(() => ({
        error: document.getElementById('error').textContent,
        eficiencia: document.getElementById('eficiencia').textContent,
        masSolicitado: document.getElementById('mas-solicitado').textContent,
        filas: [...document.querySelectorAll('#tabla tbody tr:not(.hueco)')].map((tr) => [...tr.cells].map((td) => td.textContent)),
        grafico: document.getElementById('grafico').innerHTML,
        enlaces: ['csv', 'json', 'svg'].map((f) => document.getElementById(`descargar-${f}`).getAttribute('href')),
    }));
}

// The contents of the three downloads, read through their links.
export function descargas(page) {
    return page.evaluate(async () => {
        const leer = async (f) => (await fetch(document.getElementById(`descargar-${f}`).href)).text();
        return { csv: await leer('csv'), json: await leer('json'), svg: await leer('svg') };
    });
}

// plovek-estudio run in `carpeta` with `argumentos`: its status, standard output and error.
export function estudioEn(carpeta, argumentos) {
    const r = spawnSync(estudio(), argumentos, { cwd: carpeta, encoding: 'utf8', maxBuffer: 1 << 30 });
    if (r.error) throw r.error;
    return { estado: r.status, salida: r.stdout, errores: r.stderr };
}

// What plovek-estudio gives for a case: its --json line, --csv and --svg files.
export function estudioDe(argumentos) {
    const carpeta = mkdtempSync(path.join(tmpdir(), 'plovek-estudio-'));
    try {
        const json = execFileSync(estudio(), [...argumentos, '--json', '--csv', 'tabla.csv', '--svg', 'grafico.svg'],
            { cwd: carpeta, encoding: 'utf8', maxBuffer: 1 << 30 });
        return {
            json,
            csv: readFileSync(path.join(carpeta, 'tabla.csv'), 'utf8'),
            svg: readFileSync(path.join(carpeta, 'grafico.svg'), 'utf8'),
        };
    } finally {
        rmSync(carpeta, { recursive: true, force: true });
    }
}
