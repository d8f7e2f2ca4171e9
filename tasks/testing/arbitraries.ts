// Random trees and random actions for property tests.
import fc from "fast-check";
import type { StoredTask } from "../../foundation/records";
import type { TaskAction } from "../actions/applyAction";
import { keyBetween } from "../orderKey";
import type { TaskList } from "../task";
import { flattenTasks } from "../tree";

const STAMP = "2026-01-01T00:00:00.000Z";

/** A random tree in display order: each task at most one level deeper than the one before. */
export const randomTree = fc
  .array(
    fc.record({
      depth: fc.nat(3),
      hidden: fc.nat(9).map((n) => n < 2),
      collapsed: fc.nat(4).map((n) => n === 0),
      done: fc.boolean(),
      today: fc.boolean(),
      title: fc.constantFrom("", "a", "bc", "漢字"),
      // Gaps between sibling keys, so that keys of different sibling groups interleave.
      gap: fc.nat(4),
    }),
    { minLength: 2, maxLength: 25 },
  )
  .map((specs) => {
    const rows: StoredTask[] = [];
    const hidden = new Set<string>();
    const collapsed = new Set<string>();
    const path: string[] = [];
    const lastKey = new Map<string | null, string>();
    specs.forEach((spec, k) => {
      const depth = Math.min(spec.depth, path.length);
      path.length = depth;
      const id = `t${k}`;
      const parent = depth === 0 ? null : (path[depth - 1] ?? null);
      let position = keyBetween(lastKey.get(parent), null);
      for (let step = 0; step < spec.gap; step++) position = keyBetween(position, null);
      lastKey.set(parent, position);
      path.push(id);
      rows.push({
        id,
        parent_id: parent,
        position,
        title: spec.title,
        done_at: spec.done ? STAMP : null,
        today: spec.today,
        created_at: STAMP,
        updated_at: STAMP,
      });
      if (spec.hidden) hidden.add(id);
      if (spec.collapsed) collapsed.add(id);
    });
    return flattenTasks(rows, hidden, collapsed);
  });

/** A random action, with its task picked from the list it is applied to (or a missing one). */
export const randomAction = fc
  .record({
    type: fc.constantFrom(
      "addRow",
      "splitRow",
      "deleteRow",
      "updateTitle",
      "indent",
      "outdent",
      "move",
      "dropRow",
      "setDone",
      "toggleToday",
      "toggleCollapse",
      "narrowDescendantsToToday",
      "hideDoneChildren",
      "showHiddenChildren",
    ),
    pick: fc.nat(),
    other: fc.nat(),
    flag: fc.boolean(),
    scoped: fc.boolean(),
    limit: fc.option(fc.nat(3), { nil: undefined }),
    text: fc.constantFrom("", "x", "yz"),
  })
  .map((choice) => (list: TaskList): TaskAction => {
    const idAt = (n: number) =>
      n % (list.length + 1) === list.length ? "missing" : (list[n % (list.length + 1)]?.id ?? "missing");
    const taskId = idAt(choice.pick);
    const direction = choice.flag ? "before" : "after";
    switch (choice.type) {
      case "addRow":
        return { type: "addRow", payload: { targetId: taskId, title: choice.text, direction } };
      case "splitRow":
        return {
          type: "splitRow",
          payload: { targetId: taskId, updatedTitle: choice.text, addedTitle: "z", direction },
        };
      case "deleteRow":
        return {
          type: "deleteRow",
          payload: { taskId, direction, doingTaskId: choice.other % 3 === 0 ? idAt(choice.other) : undefined },
        };
      case "updateTitle":
        return { type: "updateTitle", payload: { taskId, newTitle: choice.text } };
      case "move":
        return { type: "move", payload: { taskId, direction: choice.flag ? "up" : "down" } };
      case "dropRow": {
        // Any parent (the task's own block too, which must be refused), after any of its children or first.
        const parentId = choice.scoped ? idAt(choice.other) : null;
        const children = list.filter((task) => task.parent_id === parentId);
        const after = choice.flag ? children[choice.other % Math.max(children.length, 1)] : undefined;
        return { type: "dropRow", payload: { taskId, parentId, afterId: after?.id ?? null } };
      }
      case "setDone":
        return { type: "setDone", payload: { taskId, done: choice.flag } };
      case "narrowDescendantsToToday":
      case "hideDoneChildren":
        return { type: choice.type, payload: choice.scoped ? { taskId } : undefined };
      case "showHiddenChildren":
        return {
          type: "showHiddenChildren",
          payload: { taskId: choice.scoped ? taskId : undefined, limit: choice.limit },
        };
      default:
        return { type: choice.type, payload: { taskId } };
    }
  });

/**
 * The time a property test may take: many random runs take a few seconds alone, and longer beside
 * the other suites on two cores; a ceiling well above that, so only a hang fails the test.
 */
export const PROPERTY_TIMEOUT_MS = 60_000;
