import { describe, expect, it } from "vitest";
import { outline } from "../testing/outline";
import { zoomOutTarget, zoomPath } from "./zoomPath";

const tree = outline(`
  A a0
    A1 a0
      A1a a0
        A1a1 a0
    A2 a1
  B a1
    B1 a0
`);

describe("the breadcrumb of a zoom", () => {
  it.each<{ zoom: string | null; crumbs: (string | null)[]; out: string | null }>([
    { zoom: null, crumbs: [], out: null },
    { zoom: "A", crumbs: [null], out: null },
    { zoom: "A1", crumbs: [null, "A"], out: "A" },
    { zoom: "A1a1", crumbs: [null, "A", "A1", "A1a"], out: "A1a" },
    // The nearest shallower task above is the parent, not an earlier sibling's child.
    { zoom: "B1", crumbs: [null, "B"], out: "B" },
    { zoom: "gone", crumbs: [], out: null },
  ])("zoomed into $zoom", ({ zoom, crumbs, out }) => {
    const path = zoomPath(tree, zoom);
    expect(path.map((crumb) => crumb.taskId)).toEqual(crumbs);
    expect(path.map((crumb) => crumb.title)).toEqual(crumbs.map((id) => id ?? "ホーム"));
    expect(zoomOutTarget(tree, zoom)).toBe(out);
  });
});
