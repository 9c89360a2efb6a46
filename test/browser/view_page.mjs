// The page of `scenario_tool view` in a real browser (Debian's Chromium,
// driven by puppeteer-core, which never downloads a browser of its own).
//
//   node view_page.mjs TOOL LONG_LINE_SOURCES WORK_DIR
//
// On the embedded scenario: every station is named on the page, a one
// kilometre stretch shows its marks with their source rows, a changed
// source shows within 2 s without a reload, a broken one shows its
// diagnostic and keeps the picture, marked stale, and a diagnostic with a
// note shows the note under it, and a moved station is listed among the
// changes and marked on the picture. On the 1,000,000 m line:
// the first view and the zoom and pan times. Sources broken from the start
// show their diagnostics and why there is no picture, and a clicked
// diagnostic's mark goes once it is fixed. Screenshots go to WORK_DIR.
import { spawn, execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [tool, longLineSources, work] = process.argv.slice(2);
const browserPath = process.env.CHROMIUM || "/usr/bin/chromium";
const failures = [];
function check(ok, what) {
  console.log((ok ? "ok    " : "FAIL  ") + what);
  if (!ok) failures.push(what);
}

// Starts the server on a free port; resolves with it and its address.
function serve(dir) {
  const server = spawn(tool, ["view", "--dir", dir, "--port", "0"],
                       { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const found = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) resolve({ server, address: found[0] });
    });
    server.on("exit", (code) => reject(new Error("view ended with " + code + ": " + out)));
  });
}

function stop(server) {
  return new Promise((resolve) => {
    if (server.exitCode !== null) return resolve();
    server.on("exit", resolve);
    server.kill("SIGINT");
  });
}

const pictureRange = (page) => page.$eval("#plot svg", (svg) =>
    [+svg.dataset.fromM, +svg.dataset.toM]);

async function waitForRange(page, from, to) {
  await page.waitForFunction((a, b) => {
    const svg = document.querySelector("#plot svg");
    return svg && Math.abs(svg.dataset.fromM - a) < 1 && Math.abs(svg.dataset.toM - b) < 1;
  }, { timeout: 5000 }, from, to);
}

// The whole line: every station named, no two labels over each other; then
// one kilometre with its marks and their rows, and a wheel step.
async function shownWhole(page, names) {
  const planNames = await page.$$eval("#plan-stations text", (t) => t.map((e) => e.textContent));
  const stripNames = await page.$$eval("#stations text.station-name", (t) => t.map((e) => e.textContent));
  const tableNames = await page.$$eval("#timetable tbody tr td:nth-child(2)", (t) => t.map((e) => e.textContent));
  check(names.every((n) => planNames.includes(n)), "every station is named in the plan");
  check(names.every((n) => stripNames.some((s) => s === n || (s.endsWith("\u2026") && n.startsWith(s.slice(0, -1))))),
        "every station is named in the stations strip");
  check(names.every((n) => tableNames.includes(n)), "every station is in the timetable");
  const overlaps = await page.$$eval("#plot svg text", (texts) => {
    const labels = texts.filter((t) => t.textContent.trim() !== "" && !t.closest("#legend"))
                        .map((t) => [t.textContent, t.getBoundingClientRect()])
                        .filter(([, b]) => b.width > 0);
    const found = [];
    for (let i = 0; i < labels.length; ++i)
      for (let j = i + 1; j < labels.length; ++j) {
        const a = labels[i][1], b = labels[j][1];
        // A pixel of slack: the halos of neighbours may touch.
        if (a.left + 1 < b.right && b.left + 1 < a.right && a.top + 1 < b.bottom && b.top + 1 < a.bottom)
          found.push(labels[i][0] + " / " + labels[j][0]);
      }
    return found;
  });
  check(overlaps.length === 0, "no two labels of the whole line overlap" +
        (overlaps.length ? ": " + overlaps.join("; ") : ""));
  await page.screenshot({ path: path.join(work, "view.png") });

  // One kilometre, from the from/to box: the signal at 2000 m and the speed
  // board at 1700 m, each with its row.
  await page.$eval("#from", (e) => { e.value = "1.5"; });
  await page.$eval("#to", (e) => { e.value = "2.5"; });
  await page.click("#show");
  await waitForRange(page, 1500, 2500);
  const signals = await page.$$eval("#signals g.signal", (g) => g.map((e) => [e.querySelector("title").textContent, e.dataset.src]));
  check(signals.length === 1 && signals[0][0].startsWith("signal at 2.00 km") &&
        signals[0][1].endsWith("Cendra_Gelsio2_EC 482-.txt:52"),
        "the kilometre from 1.5 shows the signal at 2000 m, from line 52 of the train source");
  const boards = await page.$$eval("#speed-boards rect", (r) => r.map((e) => [e.querySelector("title").textContent, e.dataset.src]));
  check(boards.length === 1 && boards[0][0].startsWith("speed board at 1.70 km: 70/75/75") &&
        boards[0][1].endsWith("Cendra_Gelsio2_linea.txt:166"),
        "and the speed board at 1700 m, from line 166 of the line source");
  const head = await boxOf(page, "#signals g.signal");
  await page.mouse.move(head.x + head.width / 2, head.y + 2);
  const shown = await page.$eval("#info", (e) => e.textContent);
  check(shown.includes("signal at 2.00 km") && shown.includes(":52"), "hovering the signal shows its values and its row");

  // The wheel zooms in around the pointer.
  const box = await boxOf(page, "#plot svg");
  await page.mouse.move(box.x + 700, box.y + 500);
  await page.mouse.wheel({ deltaY: -100 });
  await page.waitForFunction(() => +document.querySelector("#plot svg").dataset.toM -
                                   +document.querySelector("#plot svg").dataset.fromM < 999);
  const [zf, zt] = await pictureRange(page);
  check(zt - zf > 700 && zt - zf < 900, "a wheel step zooms in by a fifth (" + (zt - zf) + " m shown)");
}

// Edits of the train source, each shown without a reload: a renamed
// station, a broken row (stale picture), a taken cell with its note, and
// the source as it was.
async function followsEdits(page, trainFile, train) {
  // A changed source shows by itself.
  await page.click("#whole");
  await waitForRange(page, 0, 108000);
  const changedAt = Date.now();
  writeFileSync(trainFile, train.replace(/, PRALUSCO\r?\n/, ", PRALUSCO NUOVO\r\n"), "latin1");
  await page.waitForFunction(() => [...document.querySelectorAll("#plan-stations text")]
      .some((t) => t.textContent === "PRALUSCO NUOVO"), { timeout: 5000 }).catch(() => {});
  const changeMs = Date.now() - changedAt;
  check(changeMs < 2000, "a renamed station shows in " + changeMs + " ms, without a reload");

  // A broken source: its diagnostic, and the last good picture, stale.
  const brokenAt = Date.now();
  writeFileSync(trainFile, train.replace("stazione,   25000,", "stazione,   25020,"), "latin1");
  await page.waitForSelector("#diagnostics li.error", { timeout: 5000 }).catch(() => {});
  const brokenMs = Date.now() - brokenAt;
  const diagnostic = await page.$eval("#diagnostics li.error", (e) => e.textContent).catch(() => "");
  check(diagnostic.includes("Cendra_Gelsio2_EC 482-.txt:30") && diagnostic.includes("error 8"),
        "the broken station row shows its diagnostic in " + brokenMs + " ms: " + diagnostic);
  check(await page.$eval("body", (b) => b.classList.contains("stale")) &&
        (await page.$$("#plot svg")).length === 1,
        "the last good picture stays, marked stale");
  await page.click("#diagnostics li.error");
  await waitForRange(page, 24020, 26020);
  check((await page.$$("#focus")).length === 1, "clicking the diagnostic shows its place on the track");
  await page.screenshot({ path: path.join(work, "view_stale.png") });

  // Two signals at 2000 m: error 16 at the second, and under it check's
  // note at the row of the first; a click on the note shows its place.
  writeFileSync(trainFile, train.replace("segnale,    5000,", "segnale,    2000,"), "latin1");
  await page.waitForSelector("#diagnostics li.error li.note", { timeout: 5000 }).catch(() => {});
  check((await page.$$("#focus")).length === 0,
        "the mark of the fixed station row goes with its diagnostic");
  const noted = await page.$$eval("#diagnostics > li", (items) => items.map((li) => ({
    own: [...li.childNodes].filter((n) => n.nodeName !== "UL").map((n) => n.textContent).join(""),
    notes: [...li.querySelectorAll("li.note")].map((n) => n.textContent) })));
  check(noted.length === 1 && noted[0].own.includes("Cendra_Gelsio2_EC 482-.txt:54:13 error 16: ") &&
        noted[0].notes.length === 1 &&
        noted[0].notes[0].includes("Cendra_Gelsio2_EC 482-.txt:52:1 note: " +
                                   "the cell at 2000 m already holds the signal of this row"),
        "a signal on a taken cell shows its error with check's note under it: " + JSON.stringify(noted));
  await page.click("#diagnostics li.note");
  await waitForRange(page, 1000, 3000);
  check((await page.$$("#focus")).length === 1, "clicking the note shows the first signal's place");
  await page.screenshot({ path: path.join(work, "view_note.png") });
  writeFileSync(trainFile, train, "latin1");
  await page.waitForFunction(() => !document.body.classList.contains("stale"), { timeout: 5000 }).catch(() => {});
  check(!(await page.$eval("body", (b) => b.classList.contains("stale"))), "the fixed source is drawn again");
  await page.waitForFunction(() => /drawn in/.test(document.getElementById("status").textContent),
                             { timeout: 5000 }).catch(() => {});
  check((await page.$$("#focus")).length === 0 && (await page.$$("#plot svg")).length === 1,
        "and the note's mark is gone with it");
}

// Sources broken from the start: no picture to keep, so the page says why
// in its place beside the diagnostics, leaves the from/to box empty and
// does not stay "loading"; once fixed, the picture comes by itself.
async function brokenFromStart(browser) {
  const { dir, trainFile, train } = exported("broken");
  writeFileSync(trainFile, train.replace("stazione,   25000,", "stazione,   25020,"), "latin1");
  const { server, address } = await serve(dir);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 700 });
    await page.goto(address);
    await page.waitForSelector("#diagnostics li.error", { timeout: 5000 }).catch(() => {});
    await page.waitForFunction(() => document.getElementById("status").textContent !== "loading",
                               { timeout: 5000 }).catch(() => {});
    const shown = await page.evaluate(() => ({
      status: document.getElementById("status").textContent,
      plot: document.getElementById("plot").textContent,
      pictures: document.querySelectorAll("#plot svg").length,
      range: [document.getElementById("from").value, document.getElementById("to").value],
      diagnostics: document.querySelectorAll("#diagnostics li.error").length }));
    await page.screenshot({ path: path.join(work, "view_broken.png") });
    check(shown.diagnostics === 1 && shown.pictures === 0 &&
          shown.plot.includes("no picture: the sources have 1 error(s)"),
          "broken sources show their diagnostic and why there is no picture: " + JSON.stringify(shown));
    check(shown.status.includes("no picture") && shown.range.every((v) => v === ""),
          "the status is not stuck on loading and the from/to box stays empty");
    writeFileSync(trainFile, train, "latin1");
    await page.waitForSelector("#plot svg", { timeout: 5000 }).catch(() => {});
    const fixed = await page.evaluate(() => [document.querySelectorAll("#plot svg").length,
                                             document.getElementById("to").value]);
    check(fixed[0] === 1 && fixed[1] === "108.00", "once fixed, the whole line is drawn: " + fixed);
    await page.close();
  } finally {
    await stop(server);
  }
}

// What an edit changed: a moved station in the changes list and marked on
// the picture, a click on it shows its place, and a comment alone changes
// nothing.
async function marksChanges(page, trainFile, train) {
  await page.click("#whole");
  await waitForRange(page, 0, 108000);
  writeFileSync(trainFile, train.replace("stazione,   25000,", "stazione,   25500,"), "latin1");
  // The list held the last edit's change, the station's name put back.
  await page.waitForFunction(() => [...document.querySelectorAll("#changes li")]
      .some((li) => li.textContent.includes("25.500")), { timeout: 5000 }).catch(() => {});
  const listed = await page.$$eval("#changes li", (items) => items.map((li) => li.textContent));
  check(listed.length === 1 && listed[0].startsWith("km 25.000 -> 25.500: station \"PRALUSCO\" moved") &&
        listed[0].includes("Cendra_Gelsio2_EC 482-.txt:30"),
        "a moved station is the one change listed, with its row: " + JSON.stringify(listed));
  const marks = await page.$$eval("#change-marks rect", (r) => r.map((e) => e.querySelector("title").textContent));
  check(marks.length === 1 && marks[0].includes("PRALUSCO"), "and marked on the whole line");
  await page.click("#changes li.placed");
  await waitForRange(page, 24250, 26250);
  const near = await page.$$eval("#change-marks rect", (r) => r.map((e) => {
    const b = e.getBoundingClientRect();
    return b.width;
  }));
  // 500 m of a 2000 m picture: a quarter of its width.
  check(near.length === 1 && near[0] > 200, "clicking it shows the station's old and new place, " +
        "marked across " + near.map(Math.round).join(", ") + " px");
  check((await page.$$("#focus")).length === 1, "with the focus line between them");
  // Tall enough for the picture and the list below it.
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.setViewport({ width: 1400, height: 1250 });
  await waitForRange(page, 24250, 26250);
  await page.screenshot({ path: path.join(work, "view_changes.png") });

  const moved = train.replace("stazione,   25000,", "stazione,   25500,");
  writeFileSync(trainFile, moved.replace("[stazioni]", "-- the stations from west to east\r\n[stazioni]"),
                "latin1");
  await page.waitForFunction(() => [...document.querySelectorAll("#changes li")]
      .some((li) => li.textContent === "no change to the build"), { timeout: 5000 }).catch(() => {});
  check((await page.$$eval("#changes li", (l) => l.map((e) => e.textContent))).join() === "no change to the build" &&
        (await page.$$("#change-marks rect")).length === 0,
        "a comment alone: no change to the build, and no mark");
  writeFileSync(trainFile, train, "latin1");
}

// The embedded scenario's sources in a fresh folder of WORK_DIR, and its
// train source as it was written.
function exported(name) {
  const dir = path.join(work, name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  execFileSync(tool, ["export", "--dir", dir]);
  const trainFile = path.join(dir, "Cendra_Gelsio2_EC 482-.txt");
  return { dir, trainFile, train: readFileSync(trainFile, "latin1") };
}

async function embeddedScenario(browser) {
  const { dir, trainFile, train } = exported("embedded");
  // The station names, as the source gives them: the last field of each
  // station row.
  const names = train.split("\n").filter((l) => l.startsWith("stazione"))
                     .map((l) => l.split(",").pop().trim());
  check(names.length === 23, "the embedded train source has 23 station rows");

  const { server, address } = await serve(dir);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 1000 });
    await page.goto(address);
    await page.waitForSelector("#plot svg");
    await page.waitForSelector("#timetable tbody tr");

    check(!(await page.$eval("#changes-section", (e) => e.offsetParent !== null)),
          "the first build has no changes list");
    await shownWhole(page, names);
    await followsEdits(page, trainFile, train);
    await marksChanges(page, trainFile, train);
    await page.close();
  } finally {
    await stop(server);
  }
}

// Where an element lies, read in the page in one step: the picture may be
// drawn anew (new elements) between a handle's lookup and its use, on a
// loaded machine.
async function boxOf(page, selector) {
  return page.evaluate((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }, selector);
}

async function longLine(browser) {
  const dir = path.join(work, "long_line");
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  execFileSync(longLineSources, [dir]);
  const { server, address } = await serve(dir);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 1000 });
    const started = Date.now();
    await page.goto(address);
    await page.waitForSelector("#plot svg", { timeout: 10000 });
    const firstMs = Date.now() - started;
    check(firstMs < 2000, "the 1,000,000 m line is first shown in " + firstMs + " ms");
    const box = await boxOf(page, "#plot svg");
    await page.mouse.move(box.x + 600, box.y + 500);
    const times = [], pageTimes = [];
    for (let i = 0; i < 6; ++i) {
      const before = await pictureRange(page);
      const t0 = Date.now();
      await page.mouse.wheel({ deltaY: -100 });
      await page.waitForFunction((f, t) => {
        const svg = document.querySelector("#plot svg");
        return +svg.dataset.fromM !== f || +svg.dataset.toM !== t;
      }, { timeout: 5000 }, before[0], before[1]);
      times.push(Date.now() - t0);
      pageTimes.push(Math.round(await page.evaluate(() => window.lastPlotMs)));
    }
    // A drag of 200 px pans.
    const before = await pictureRange(page);
    const t0 = Date.now();
    await page.mouse.down();
    await page.mouse.move(box.x + 400, box.y + 500, { steps: 10 });
    await page.mouse.up();
    await page.waitForFunction((f) => +document.querySelector("#plot svg").dataset.fromM > f + 1,
                               { timeout: 5000 }, before[0]);
    const panMs = Date.now() - t0;
    // The figures are the measurement; the bounds only catch a page that
    // has stopped keeping up, with room for a machine busy with other work
    // (the first step also pays for a cold start).
    const sorted = [...times].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    check(median < 500 && sorted[sorted.length - 1] < 2000,
          "zoom steps on the long line take " + times.join(", ") +
          " ms (fetch and insert: " + pageTimes.join(", ") + " ms)");
    check(panMs < 3000, "a drag of 200 px pans in " + panMs + " ms (10 pointer moves)");
    await page.screenshot({ path: path.join(work, "view_long_line.png") });
    await page.close();
  } finally {
    await stop(server);
  }
}

const browser = await puppeteer.launch({
  executablePath: browserPath,
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"],
});
try {
  await embeddedScenario(browser);
  await brokenFromStart(browser);
  await longLine(browser);
} catch (e) {
  failures.push(String(e && e.stack || e));
  console.log("FAIL  " + (e && e.stack || e));
} finally {
  await browser.close();
}
console.log(failures.length === 0 ? "all checks passed" : failures.length + " check(s) failed");
process.exit(failures.length === 0 ? 0 : 1);
