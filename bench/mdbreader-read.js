#!/usr/bin/env node
// The peer reader for the whole-table figure: npm's mdb-reader opens FILE and reads every row of
// TABLE (default STAT) in this process; prints "read_ms=... cpu_ms=... rows=..." measured around the read
// alone (module loading excluded), from reading the file's bytes to the last row, and the CPU
// time of the process over the same span (its garbage collector's threads included).
// usage: node mdbreader-read.js FILE [TABLE]
"use strict";

const fs = require("fs");
const path = require("path");

async function main() {
    const [file, table = "STAT"] = process.argv.slice(2);
    if (!file) {
        process.stderr.write("usage: node mdbreader-read.js FILE [TABLE]\n");
        process.exit(2);
    }
    const modules = path.join(__dirname, "..", "tests", "js", "node_modules", "mdb-reader");
    const { default: MDBReader } = await import(require.resolve(modules));
    const cpuStart = process.cpuUsage();
    const start = process.hrtime.bigint();
    const reader = new MDBReader(fs.readFileSync(file));
    const rows = reader.getTable(table).getData();
    const end = process.hrtime.bigint();
    const cpu = process.cpuUsage(cpuStart);
    const ms = Number(end - start) / 1e6;
    const cpuMs = (cpu.user + cpu.system) / 1e3;
    process.stdout.write(`read_ms=${ms.toFixed(1)} cpu_ms=${cpuMs.toFixed(1)} rows=${rows.length}\n`);
}

main().catch((e) => {
    process.stderr.write(`${e.stack || e}\n`);
    process.exit(1);
});
