// Loaded with --import before every test file: swaps the shell module for the fake.
import { register } from 'node:module';

register('./shell-hook.mjs', import.meta.url);
