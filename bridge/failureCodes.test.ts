import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { FAILURE_CODES } from "./client";

// The host names each failure code in one switch; the page must know exactly those names, or
// a decision keyed on a code would silently never match.
describe("failure codes", () => {
  it("are the names the host gives its failure codes", () => {
    const source = readFileSync(new URL("./failure.cpp", import.meta.url), "utf8");
    const hostNames = [...source.matchAll(/return "(\w+)";/g)].map((match) => match[1]);
    expect(hostNames.length).toBeGreaterThan(0);
    expect([...FAILURE_CODES].sort()).toEqual(hostNames.sort());
  });
});
