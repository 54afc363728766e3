/* The calculator's loop at its plainest, as the yardstick for its cost:
 * fgets to read, strtof to convert, printf to write, and nothing else. It
 * runs the benchmark's streams alone, which hold no line too long, no
 * missing operand and no full stack. */
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
	char line[20];
	float values[20];
	int size = 0;

	while (fgets(line, sizeof line, stdin) != NULL && line[0] != '\n') {
		float a;
		float b;
		switch (line[0]) {
		case '+':
		case '-':
		case '*':
		case '/':
			a = values[--size];
			b = values[--size];
			values[size++] = line[0] == '+' ? b + a
					 : line[0] == '-' ? b - a
					 : line[0] == '*' ? b * a
							  : b / a;
			break;
		default:
			values[size++] = strtof(line, NULL);
			break;
		}
		for (int i = 0; i < size; i++)
			printf("%.2f ", (double)values[i]);
		putchar('\n');
	}
	puts("no input");
	return 0;
}
