// Chromium: Debian's Chromium through playwright-core, as the other browser tests.
import { playerTests } from './players.mjs';

playerTests('chromium');
