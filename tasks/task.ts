import type { StoredTask } from "../foundation/records";
import { randomUuid } from "../foundation/uuid";
import { keyBetween } from "./orderKey";

/** One task: its stored columns plus the fields the list computes for the view. */
export interface Task extends StoredTask {
  readonly depth: number;
  readonly collapsed: boolean;
  readonly done: boolean;
  readonly hidden: boolean;
  readonly hasChildren: boolean;
  readonly hiddenChildCount: number;
}

/** The flattened tree: every task directly followed by its descendants. Never changed in place. */
export type TaskList = readonly Task[];

/** The current time as stored: ISO-8601 in UTC with milliseconds and a trailing Z. */
export function currentTimestamp(): string {
  return new Date().toISOString();
}

type TaskFields = Partial<Omit<Task, "id" | "created_at" | "updated_at">>;

/** A new task with a new id and both timestamps set to now; other fields default to a blank top-level task. */
export function createTask(fields: TaskFields = {}): Task {
  const now = currentTimestamp();
  return {
    parent_id: null,
    position: keyBetween(null, null),
    title: "",
    done: false,
    done_at: null,
    today: false,
    depth: 0,
    collapsed: false,
    hidden: false,
    hasChildren: false,
    hiddenChildCount: 0,
    ...fields,
    id: randomUuid(),
    created_at: now,
    updated_at: now,
  };
}
